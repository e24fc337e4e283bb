#pragma once
// Opens settings documents for looking at them. Main thread only.
class PlanePrefs;
class PlanePrefsViewer;

namespace PlanePrefDebugMng {
// A new viewer window filled from the document (every call opens a further window). The window
// owns itself and is deleted when the user closes it; the pointer is for the caller's immediate
// use only.
PlanePrefsViewer* OpenPlanePrefViewer(const PlanePrefs* document);
}  // namespace PlanePrefDebugMng
