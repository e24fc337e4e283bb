#pragma once
// CellStyle: the style properties a file cell reads (text font and size, colours, the optional
// frame template), answered for one style package such as "app.folderView.panel". Only an
// interface here: the model lies below the styles, which implement it (TavraStyle) and are put
// in at start-up through CellStyleGraphics::SetDrawerFactory.
//
// Ownership: shared (std::shared_ptr); one object per package. Threads: as the implementation
// says (the themed styles may be read from any thread). Property names compare without regard
// to letter case.
#include <QString>
#include <cstdint>
#include <memory>

#include "framework/Color.h"

class CellImageTemplate;

class CellStyle {
public:
    CellStyle() = default;
    virtual ~CellStyle();
    CellStyle(const CellStyle&) = delete;
    CellStyle& operator=(const CellStyle&) = delete;

    virtual QString PropString(const QString& name) const = 0;
    virtual int32_t PropInteger(const QString& name) const = 0;
    virtual Color PropColor(const QString& name) const = 0;
    // The frame template the theme names for the property; nullptr when none.
    virtual std::shared_ptr<CellImageTemplate> PropCellTemplate(const QString& name) const = 0;
};
