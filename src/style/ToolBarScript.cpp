#include "style/ToolBarScript.h"

#include "foundation/ModMessage.h"
#include "settings/PlanePrefs.h"

namespace {
constexpr int32_t kToolBarScriptMaxCompVersion = 100;
// The message box's critical icon: the stop sign.
constexpr int32_t kToolBarScriptStopIcon = 3;
}  // namespace

ToolBarScriptStandIn::ToolBarScriptStandIn(const FolderItem& document) {
    if (document.IsNull() || !document.Exists()) {
        m_errState = kMissing;
        return;
    }
    m_scriptName = document.DisplayName();
    const PlanePrefs prefs(document);
    if (prefs.Name.compare(QLatin1String("Class:ToolBarScript"), Qt::CaseInsensitive) != 0)
        m_errState = kWrongName;
    else if (prefs.CompVersion > kToolBarScriptMaxCompVersion)
        m_errState = kTooNew;
}

QString ToolBarScriptStandIn::Message() const {
    const QString cr(QChar(13));
    QString text = QStringLiteral("スクリプト「") + m_scriptName + QStringLiteral("」は実行できません") + cr + cr;
    switch (m_errState) {
    case kWrongName:
        text += QStringLiteral("ファイルの種類（DocumentName属性）が不適切です。") + cr +
                QStringLiteral("ツールバーで使用するスクリプトの.pprefファイルのDocumentNameは") +
                QStringLiteral("[Class:ToolBarScript]でなくてはいけません。");
        break;
    case kTooNew:
        text += QStringLiteral("ファイルのバージョンが不適切です。") + cr +
                QStringLiteral("このタヴラで実行可能なのはCompVerが[100]以下のものです。");
        break;
    case kMissing:
        text += QStringLiteral("ファイルが見つかりません。");
        break;
    default:
        break;
    }
    return text;
}

void ToolBarScriptStandIn::Execute() {
    ModMessage::Msg_ShowMessage(Message(), QString(), QStringLiteral("OK"), QString(), kToolBarScriptStopIcon);
}
