#pragma once
// The runner of every user script: made with a context name, given Source (and, for scripts
// from a folder, a source directory), run once with Run and dropped. It makes the context the
// name selects (compared without regard to case: "FolderViewer", "Graphics", "Window",
// "Screen", "Runtime", else the global context), keeps the last printed text, and reports
// compile errors (one dialog, then the error list window) and run-time errors (a message box).
//
// The text reaches the engine and the error list with every CRLF and LF made CR, so the lines
// the list shows are the lines the engine counted.
//
// A run's chain (step budget, memory cap, cancel flag) also carries its target picture and the
// picture a graphics script publishes for its nested runs ("__Graphics_Param_TargetP"): a nested
// runner is made with its caller's chain and finds both there; runs of other chains never do.
// Threads: a runner belongs to the thread that runs it; its dialogs and window go to the main
// thread (ModMessage, MainThread::RunBlocking).
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "framework/Runtime.h"
#include "framework/zuscript/ZuScript.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class TSErrListWindow;

// What a chain carries for the scripting layer (the engine keeps it in ZuRunChain::target).
class TSChainData : public Object {
public:
    QString ClassName() const override { return QStringLiteral("TSChainData"); }
    PicturePtr target;      // the picture the chain's graphics runs draw on, or none
    ObjectPtr published;    // "__Graphics_Param_TargetP" for the chain's nested runs
};

class TavraZUScript : public ZuScript, public RuntimeCounted<TavraZUScript> {
public:
    // A nested run passes its caller's chain; an outermost run may give the picture its
    // "Graphics" context draws on (sizing the chain's budget and memory cap for it).
    explicit TavraZUScript(const QString& contextName, std::shared_ptr<ZuRunChain> callerChain = {},
                           PicturePtr target = {});
    ~TavraZUScript() override;

    // Makes and installs the context the name selects.
    void SwitchContext(const QString& contextName);
    // Compiles and runs Source; never lets an exception out.
    void Run();
    QString GetResult() const { return m_result; }
    // The given source directory, else the folder that holds the program.
    FolderItem GetSourceDirectory() const;
    void SetSourceDirectory(const FolderItem& folder) { m_sourceDirectory = folder; }
    // The chain this runner's run uses (made at construction for an outermost run).
    const std::shared_ptr<ZuRunChain>& RunChain() const { return m_runChain; }
    // The flag another thread may set to cancel the whole chain (outermost runs).
    void SetRunCancelFlag(std::atomic<bool>* flag);
    // Lines the caller put before the user's script (a plug-in's settings): error lines count
    // from the line after them and the error list shows the text after them.
    void SetHiddenLines(int lines) { m_hiddenLines = lines > 0 ? lines : 0; }
    // Errors already shown to the user (kept by the caller across runs, as a preview's runs): a
    // compile error or run-time error whose message is in the list is not shown again; shown
    // ones are added.
    void SetShownErrors(QStringList* shown) { m_shownErrors = shown; }

    static TSChainData* ChainData(const ZuRunChain* chain);

    // Stopping runs (any thread). StopRun ends the chain of the run whose member calls it: the
    // run ends as cancelled after that member. StopAllForQuit cancels every chain running now
    // and keeps new runs from starting (a quit was accepted); nested runs go with their chain.
    static void StopRun(ZuRunChain* chain);
    static void StopAllForQuit();
    static bool Quitting();
    // Runs may start again (tests only).
    static void AllowRunsForTesting();
    // The outermost runs under way now.
    static int RunningCount();
    // Every CRLF and LF made CR.
    static QString WithCRLineEnds(const QString& text);

private:
    // True (and the message noted) unless the message was shown already.
    bool FirstShowing(const QString& message);
    int ShownLine(int line) const { return line > m_hiddenLines ? line - m_hiddenLines : line; }
    QString VisibleSource() const;

public:

protected:
    void Event_Print(const QString& text) override;
    void Event_CompilerError(int line, int number, const QString& message) override;
    void Event_RuntimeError(int line, const QString& message) override;

private:
    QPointer<TSErrListWindow> m_errW;
    bool m_listStarted = false;  // the dialog of this run's first compile error was shown
    FolderItem m_sourceDirectory;
    QString m_result;
    std::shared_ptr<ZuRunChain> m_runChain;
    int m_hiddenLines = 0;
    QStringList* m_shownErrors = nullptr;
    bool m_outermost = false;  // the chain was made for this runner (it registers while it runs)
};
