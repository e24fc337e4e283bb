#pragma once
// Shared by the scripting tests: a fixture whose script settings start empty, whose message
// boxes are answered and kept, whose choosers answer what a test sets, and which closes the
// error list and script windows afterwards; and a helper that runs a script.
#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "scripting/TSErrListWindow.h"
#include "scripting/TavraScriptGlobalContext.h"
#include "scripting/TavraScriptMng.h"
#include "scripting/TavraScriptWindow.h"
#include "scripting/TavraZUScript.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/ScopedReset.h"

class ScriptingTest : public ::testing::Test, public Sandbox {
protected:
    ScriptingTest() {
        m_folders = TavraScriptGlobalContext::SetFolderChooserForTesting([this] { return folderAnswer; });
        m_files = TavraScriptGlobalContext::SetFileChooserForTesting([this] { return fileAnswer; });
    }
    ~ScriptingTest() override {
        TavraScriptGlobalContext::SetFolderChooserForTesting(std::move(m_folders));
        TavraScriptGlobalContext::SetFileChooserForTesting(std::move(m_files));
        if (TSErrListWindow* w = TSErrListWindow::Current()) delete w;
        if (TavraScriptWindow* w = TavraScriptWindow::Current()) delete w;
        QCoreApplication::processEvents();
    }

    // Runs the script under the context and answers what it printed last.
    static QString RunScript(const QString& source, const QString& context = QString(), PicturePtr target = {},
                             ZuScript::Outcome* outcome = nullptr) {
        TavraZUScript runner(context, {}, std::move(target));
        runner.Source = source;
        runner.Run();
        if (outcome) *outcome = runner.LastOutcome();
        return runner.GetResult();
    }
    // Lines joined with LF, as a file written on Linux holds them.
    static QString Lines(std::initializer_list<const char*> lines) {
        QStringList out;
        for (const char* l : lines) out << QString::fromUtf8(l);
        return out.join(QLatin1Char('\n'));
    }

    MessageRecorder messages;
    QString folderAnswer;
    QString fileAnswer;

private:
    TavraScriptGlobalContext::Chooser m_folders;
    TavraScriptGlobalContext::Chooser m_files;
    ScopedReset<&TavraScriptMng::ResetForTesting> m_freshPrefs;
};
