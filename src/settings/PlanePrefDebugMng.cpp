/*
 * Makes a parentless viewer, lets it copy and show the document, and returns it.
 */
#include "settings/PlanePrefDebugMng.h"

#include "settings/PlanePrefsViewer.h"

namespace PlanePrefDebugMng {
PlanePrefsViewer* OpenPlanePrefViewer(const PlanePrefs* document) {
    auto* viewer = new PlanePrefsViewer();
    viewer->InitWithPPref(document);
    return viewer;
}
}  // namespace PlanePrefDebugMng
