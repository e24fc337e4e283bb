/*
 * Opens what a viewer has selected when the task runs, then redraws the viewer.
 */
#include "viewers/TOpenSelection.h"

#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

TOpenSelection::TOpenSelection(ViewerPtr viewer, OpenFunction open) : VIF(std::move(viewer)), m_open(std::move(open)) {
    // An empty function is replaced here, so RunTask calls m_open without testing it.
    if (!m_open) m_open = [](const ViewerPtr& v) { ViewerOptionalFuncsInterface::ViewerOFI_Open(v); };
}

Variant TOpenSelection::RunTask(const Variant&) {
    if (!VIF) return Variant();
    m_open(VIF);
    VIF->Redraw(true);
    return Variant();
}
