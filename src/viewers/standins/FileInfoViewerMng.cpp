/*
 * Holds the information window's state in two places: visibility is written to the application
 * preferences as text, while the target lives in a function-local static that starts null.
 */
#include "viewers/standins/FileInfoViewerMng.h"

#include "foundation/LogMng.h"
#include "settings/AppPref.h"

namespace FileInfoViewerMng {

namespace {
TavraFilePtr& FInfoViewerTarget() {
    static TavraFilePtr target;
    return target;
}
}  // namespace

void FInfoViewer_SetVisible(bool visible) {
    AppPref::AppPref_SetPref(QStringLiteral("FInfoViewer:Visible"),
                             visible ? QStringLiteral("True") : QStringLiteral("False"));
}

bool FInfoViewer_GetVisible() {
    // The match is exact and case-sensitive, so whatever text differs from "True" counts as
    // hidden.
    return AppPref::AppPref_GetPref(QStringLiteral("FInfoViewer:Visible")) == QStringLiteral("True");
}

TavraFilePtr FInfoViewer_GetTarget() { return FInfoViewerTarget(); }

void FInfoViewer_SetTarget(const TavraFilePtr& target) {
    FInfoViewerTarget() = target;
    LogMng::AddToLog(QStringLiteral("FInfoV"), QStringLiteral("ターゲットファイルを変更します"));
}

}  // namespace FileInfoViewerMng
