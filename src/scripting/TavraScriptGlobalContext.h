#pragma once
// The context of every script that names no other, and the base of every context: messages, a
// yes-or-no question, logging, folder and file choosers, the script settings, nested scripts,
// reading a text file and resolving a name. The member table (Table) holds the script functions;
// subclasses start their tables from it.
//
// Paths resolve against the runner's source directory first (a relative name), else as given.
// The choosers run on the main thread; tests put their own answerers in (Set*ChooserForTesting).
// Threads: the thread of the run, members marked main-thread excepted.
#include "framework/FolderItem.h"
#include "framework/zuscript/ZuHostClass.h"
#include "framework/zuscript/ZuRunChain.h"

#include <QString>
#include <functional>
#include <memory>

class TavraZUScript;

class TavraScriptGlobalContext : public ZuContext {
public:
    TavraScriptGlobalContext() = default;
    ~TavraScriptGlobalContext() override = default;
    QString ClassName() const override { return QStringLiteral("TavraScriptGlobalContext"); }
    const ZuHostClass& HostClass() const override { return Table(); }
    static const ZuHostClass& Table();

    // The runner that runs a script under this context (null: none); its chain is the one the
    // context's nested runs join.
    void SetOpener(TavraZUScript* opener);
    TavraZUScript* Opener() const { return m_opener; }

    void TS_MsgBox(const QString& message);
    bool TS_YesNoBox(const QString& question);
    void TS_Log(const QString& sender, const QString& message);
    QString TS_SelectFolder();
    QString TS_GetOpenFolderItem();
    void TS_SetPref(const QString& key, const QString& value);
    QString TS_GetPref(const QString& key);
    virtual QString TS_RunScript(const QString& source, const QString& contextName);
    QString TS_RunScript(const QString& source) { return TS_RunScript(source, QString()); }
    QString TS_RunScriptWithContext(const QString& source, const QString& name);
    ObjectPtr TS_GetObjectPref(const QString& key);
    void TS_SetObjectPref(const QString& key, const ObjectPtr& object);
    // The file's text (UTF-8), "" for no regular file; R5 for a text beyond the string limit.
    QString TS_OpenTextFile(const QString& path);
    QString TS_GetFolderItem(const QString& path);

    // A chooser answers an absolute path, "" for cancel. Returns the previous one; an empty one
    // restores the dialogs.
    using Chooser = std::function<QString()>;
    static Chooser SetFolderChooserForTesting(Chooser chooser);
    static Chooser SetFileChooserForTesting(Chooser chooser);

    static constexpr const char* kPublishedPictureKey = "__Graphics_Param_TargetP";
    // The button of a script's message box that stops the run (Escape and the close box choose
    // it too). A box or chooser costs the run kBoxSteps steps; none is shown once the run is
    // stopping or a quit was accepted.
    static constexpr const char* kStopCaption = "中止";
    static constexpr int64_t kBoxSteps = 1'000'000;

protected:
    // False when the run is stopping (cancelled, ended by a limit, a quit accepted).
    bool MayShowBox() const;
    // Ends the opener's run as cancelled once the member calling it returns.
    void StopRun();
    FolderItem Protected_GetFolderItem(const QString& path) const;
    // The chain of the opener's run; null without an opener.
    std::shared_ptr<ZuRunChain> Chain() const { return m_chain.lock(); }

private:
    TavraZUScript* m_opener = nullptr;
    std::weak_ptr<ZuRunChain> m_chain;
};
