#include "viewers/standins/FileInfoViewerMng.h"

#include "settings/AppPref.h"

namespace FileInfoViewerMng {

void FInfoViewer_SetVisible(bool visible) {
    AppPref::AppPref_SetPref(QStringLiteral("FInfoViewer:Visible"),
                             visible ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace FileInfoViewerMng
