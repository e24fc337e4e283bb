#pragma once
// CellStyle: the style properties a file cell reads (text font and size, colours, the optional
// frame template), answered for one style package such as "app.folderView.panel".
//
// This class is the plain stand-in until the theme styles exist: it answers what a theme that
// sets nothing answers: "" for strings, 0 for integers, black for colours except "fillColor"
// (&hEEEEEE), "lineColor" (&h808080) and "textColor" (&h000000), and no frame template. The
// themed style overrides the four getters; CellStyleGraphics::SetStyleFactory puts it in.
// Property names compare without regard to letter case.
//
// Ownership: shared (std::shared_ptr); one object per package. Threads: any; the stand-in holds
// no state. Failures: none; an unknown property gives its default.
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

    virtual QString PropString(const QString& name) const;
    virtual int32_t PropInteger(const QString& name) const;
    virtual Color PropColor(const QString& name) const;
    // The frame template the theme names for the property; nullptr when none.
    virtual std::shared_ptr<CellImageTemplate> PropImgTemplate(const QString& name) const;

    // The colour of a property that no theme sets.
    static Color DefaultColor(const QString& name);
};
