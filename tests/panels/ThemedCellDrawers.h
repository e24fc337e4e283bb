#pragma once
// The application's themed cell drawers for the scope's lifetime (a selected cell shows the
// selection colour); the drawers before are put back afterwards.
#include <memory>

#include "model/CellStyleGraphics.h"
#include "style/TavraStyleGraphics.h"

class ScopedThemedCells {
public:
    ScopedThemedCells()
        : m_previous(CellStyleGraphics::SetDrawerFactory(
              [](const QString& package) { return std::make_unique<TavraStyleGraphics>(package); })) {}
    ~ScopedThemedCells() { CellStyleGraphics::SetDrawerFactory(m_previous); }
    ScopedThemedCells(const ScopedThemedCells&) = delete;
    ScopedThemedCells& operator=(const ScopedThemedCells&) = delete;

private:
    CellStyleGraphics::DrawerFactory m_previous;
};
