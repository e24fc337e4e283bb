/*
 * Turns a tool-bar script document into a runnable script or a refusal. The constructor does all
 * the reading and checking and records either a text to run or an error state; Execute then hands
 * the text to a new runner, or shows what Message builds from that state. The checks run in a
 * fixed order and stop at the first failure, so one reason is reported.
 */
#include "scripting/ToolBarScript.h"

#include "scripting/ScriptFiles.h"

#include "foundation/ModMessage.h"
#include "framework/zuscript/ZuTypes.h"
#include "model/FileAction.h"
#include "scripting/TavraZUScript.h"
#include "settings/PlanePrefs.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int32_t kToolBarMaxCompVersion = 100;
constexpr int32_t kToolBarStopIcon = 3;

}  // namespace

ToolBarScript::ToolBarScript(const FolderItem& document) {
    if (document.IsNull() || !document.Exists()) {
        m_errState = kMissing;
        return;
    }
    // Set before the checks below, because Message quotes it when they refuse the document.
    m_scriptName = document.DisplayName();
    const PlanePrefs prefs(document);
    if (prefs.Name.compare(QLatin1String("Class:ToolBarScript"), Qt::CaseInsensitive) != 0) {
        m_errState = kWrongName;
        return;
    }
    // 100 still passes; 101 is refused as kTooNew.
    if (prefs.CompVersion > kToolBarMaxCompVersion) {
        m_errState = kTooNew;
        return;
    }
    InitalContext = prefs.GetPrefForKey(QStringLiteral("InitalContext"));
    if (InitalContext.isEmpty()) InitalContext = QStringLiteral("TavraScriptGlobalContext");
    Source = prefs.GetPrefForKey(QStringLiteral("Script"));
    const QString scriptFile = prefs.GetPrefForKey(QStringLiteral("ScriptFile"));
    // An inline script wins: the file is looked at only when "Script" is empty. The name is
    // checked before Child gets it, so a rejected name leaves Source empty.
    if (Source.isEmpty() && !scriptFile.isEmpty() && FileAction::IsValidFileName(scriptFile)) {
        const FolderItem file = document.Parent().Child(scriptFile);
        if (!file.IsNull() && file.Exists()) Source = ScriptFiles::ReadText(file);
    }
    // Done after both ways of loading, so inline text and file text are split alike: "a;b" becomes
    // two lines.
    Source.replace(QLatin1Char(';'), QChar(13));
    m_isScriptExcutable = !Source.isEmpty();
}

QString ToolBarScript::Message() const {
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
    // A document that passed the checks but gave no text still has kNoError, so only the opening
    // sentence is shown.
    default:
        break;
    }
    return text;
}

void ToolBarScript::Execute() {
    if (m_isScriptExcutable) {
        TavraZUScript runner(InitalContext);
        runner.Source = Source;
        runner.Run();
        return;
    }
    ModMessage::Msg_ShowMessage(Message(), QString(), QStringLiteral("OK"), QString(), kToolBarStopIcon);
}
