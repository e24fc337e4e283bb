/*
 * Runs a user script through the inherited engine: the constructor takes or makes the chain,
 * SwitchContext installs the context that fits the name, and Run feeds the source in and receives
 * compile and run-time errors back through the Event_ methods. Outermost runs register their chain
 * in one process-wide list, which lets StopAllForQuit reach them from another thread. Nested runs
 * share their caller's chain and are cancelled with it, so they are not listed. Source has to be
 * set before Run, which drops the context when the script ends.
 */
#include "scripting/TavraZUScript.h"

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "scripting/TSErrListWindow.h"
#include "scripting/TSFolderViewerContext.h"
#include "scripting/TSGraphicsContext.h"
#include "scripting/TSRuntimeContext.h"
#include "scripting/TSScreenContext.h"
#include "scripting/TSWindowContext.h"
#include "scripting/TavraScriptGlobalContext.h"

#include <QCoreApplication>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
const QChar kCR(13);
constexpr int32_t kStopIcon = 3;

// The chains of the outermost runs under way, for a quit to cancel them.
struct RunningRuns {
    // Guards chains. The quitting flag is atomic as well, because Quitting reads it without the
    // lock.
    std::mutex mutex;
    std::vector<ZuRunChain*> chains;
    std::atomic<bool> quitting{false};
};
RunningRuns& Running() {
    static RunningRuns runs;
    return runs;
}

void CancelChain(ZuRunChain* chain) {
    // The outside flag exists only if SetRunCancelFlag gave one; ownCancel is set in either case,
    // so a chain without an outside flag is cancelled too.
    if (chain->cancel) chain->cancel->store(true);
    chain->ownCancel.store(true);
}

// Registers the chain while an outermost run is under way.
class RunningScope {
public:
    // A null chain, which Run passes for a nested run, makes both constructor and destructor do
    // nothing. The pointer is borrowed: the runner's shared pointer keeps the chain alive for the
    // whole scope.
    explicit RunningScope(ZuRunChain* chain) : m_chain(chain) {
        if (!m_chain) return;
        RunningRuns& runs = Running();
        std::lock_guard lock(runs.mutex);
        runs.chains.push_back(m_chain);
        // A quit accepted before the run started still ends it.
        if (runs.quitting.load()) CancelChain(m_chain);
    }
    ~RunningScope() {
        if (!m_chain) return;
        RunningRuns& runs = Running();
        std::lock_guard lock(runs.mutex);
        runs.chains.erase(std::find(runs.chains.begin(), runs.chains.end(), m_chain));
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    ZuRunChain* m_chain;
};
}  // namespace

void TavraZUScript::StopRun(ZuRunChain* chain) {
    if (chain) chain->fatal = -1;
}

void TavraZUScript::StopAllForQuit() {
    RunningRuns& runs = Running();
    // The flag is set under the lock that registration takes. A run is therefore either in the
    // list already and cancelled by the loop, or it registers later and sees the flag; none slips
    // between.
    std::lock_guard lock(runs.mutex);
    runs.quitting.store(true);
    for (ZuRunChain* chain : runs.chains) CancelChain(chain);
}

bool TavraZUScript::Quitting() { return Running().quitting.load(); }

void TavraZUScript::AllowRunsForTesting() { Running().quitting.store(false); }

int TavraZUScript::RunningCount() {
    RunningRuns& runs = Running();
    std::lock_guard lock(runs.mutex);
    return int(runs.chains.size());
}

TavraZUScript::TavraZUScript(const QString& contextName, std::shared_ptr<ZuRunChain> callerChain, PicturePtr target) {
    if (callerChain) {
        m_runChain = std::move(callerChain);
        // A borrowed chain may come without scripting data. It gets an empty record, shared by
        // later runs of that chain, so the Graphics branch finds one to read.
        if (!ChainData(m_runChain.get())) m_runChain->target = std::make_shared<TSChainData>();
    } else {
        m_runChain = std::make_shared<ZuRunChain>();
        m_outermost = true;
        auto data = std::make_shared<TSChainData>();
        data->target = target;
        m_runChain->target = data;
        // The width is widened to 64 bits before the multiplication: 50000 by 50000 pixels is
        // 2,500,000,000, more than a 32-bit int holds.
        if (target) m_runChain->SizeForTarget(int64_t(target->Width()) * target->Height());
    }
    SetChain(m_runChain);
    // Last, because the Graphics context is built from the chain and the picture in its data.
    SwitchContext(contextName);
}

TavraZUScript::~TavraZUScript() {
    // The context is shared and may outlive the runner, so its pointer back is cleared. One that
    // names a different opener by now is left alone.
    if (auto* c = dynamic_cast<TavraScriptGlobalContext*>(Context.get()); c && c->Opener() == this) c->SetOpener(nullptr);
}

TSChainData* TavraZUScript::ChainData(const ZuRunChain* chain) {
    return chain ? dynamic_cast<TSChainData*>(chain->target.get()) : nullptr;
}

QString TavraZUScript::WithCRLineEnds(const QString& text) {
    QString out = text;
    // CRLF goes first; replacing the LF alone before it would turn one line end into two CRs and
    // shift the later line numbers.
    out.replace(QStringLiteral("\r\n"), QString(kCR));
    out.replace(QChar(10), kCR);
    return out;
}

void TavraZUScript::SetRunCancelFlag(std::atomic<bool>* flag) { m_runChain->cancel = flag; }

void TavraZUScript::SwitchContext(const QString& contextName) {
    auto is = [&](const char* name) { return contextName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    std::shared_ptr<TavraScriptGlobalContext> context;
    if (is("FolderViewer")) {
        context = std::make_shared<TSFolderViewerContext>();
    } else if (is("Graphics")) {
        TSChainData* data = ChainData(m_runChain.get());
        PicturePtr picture = data ? data->target : nullptr;
        // The chain's own target wins; the published object is used only when there is none. If
        // that object is not a Picture the cast gives null, and the context is made without a
        // picture.
        if (!picture && data) picture = std::dynamic_pointer_cast<Picture>(data->published);
        context = std::make_shared<TSGraphicsContext>(picture, m_runChain);
    } else if (is("Window")) {
        context = std::make_shared<TSWindowContext>();
    } else if (is("Screen")) {
        context = std::make_shared<TSScreenContext>();
    } else if (is("Runtime")) {
        context = std::make_shared<TSRuntimeContext>();
    } else {
        context = std::make_shared<TavraScriptGlobalContext>();
    }
    context->SetOpener(this);
    Context = context;
}

FolderItem TavraZUScript::GetSourceDirectory() const {
    if (!m_sourceDirectory.IsNull()) return m_sourceDirectory;
    return FolderItem(QCoreApplication::applicationDirPath());
}

void TavraZUScript::Run() {
    try {
        // An error list left from an earlier Run of this runner is closed first. The member is
        // cleared before that, so errors of the new run cannot land in the old list.
        if (m_errW) {
            QPointer<TSErrListWindow> window = m_errW;
            m_errW.clear();
            MainThread::RunBlocking([window] {
                if (window) window->close();
            });
        }
        m_listStarted = false;
        Source = WithCRLineEnds(Source);
        {
            // The scope ends before the context is released, and its destructor takes the chain
            // off the list even when the engine throws.
            RunningScope running(m_outermost ? m_runChain.get() : nullptr);
            ZuScript::Run();
        }
        // Skipped when the engine throws; the destructor then clears the opener. After a normal
        // end the runner has no context until SwitchContext is called again.
        if (auto* c = dynamic_cast<TavraScriptGlobalContext*>(Context.get()); c && c->Opener() == this) c->SetOpener(nullptr);
        Context.reset();
    } catch (...) {
        ErrMng::Error(QStringLiteral("TavraZUScript:Run") + kCR + kCR + QStringLiteral("スクリプトの実行中にエラーが発生しました"));
    }
}

void TavraZUScript::Event_Print(const QString& text) { m_result = text; }

bool TavraZUScript::FirstShowing(const QString& message) {
    // Without a caller's list each message counts as new. With one, the whole text is compared, so
    // the same compile error on another line is shown again.
    if (!m_shownErrors) return true;
    if (m_shownErrors->contains(message)) return false;
    m_shownErrors->append(message);
    return true;
}

QString TavraZUScript::VisibleSource() const {
    if (m_hiddenLines <= 0) return Source;
    int from = 0;
    for (int n = 0; n < m_hiddenLines; ++n) {
        const qsizetype cr = Source.indexOf(kCR, from);
        // Fewer line ends than hidden lines means no user text is left. Otherwise each round steps
        // past one CR: with 2 hidden lines, "a", "b", "c" joined by CRs leaves "c".
        if (cr < 0) return QString();
        from = int(cr) + 1;
    }
    return Source.mid(from);
}

void TavraZUScript::Event_CompilerError(int rawLine, int number, const QString& message) {
    const int line = ShownLine(rawLine);
    if (!m_listStarted) {
        // Set before the repeat check: when the first error is a known one, the later errors of
        // this run skip the dialog too, find no window below and are dropped.
        m_listStarted = true;
        const QString explanation = QStringLiteral("line : ") + QString::number(line) + kCR + QStringLiteral("msg : ") +
                                    message + QLatin1Char('(') + QString::number(number) + QLatin1Char(')');
        // Already shown (a preview of the same script again): no dialog and no list this time.
        if (!FirstShowing(QStringLiteral("スクリプトのコンパイル中にエラーが発生しました") + kCR + explanation)) return;
        ModMessage::Msg_ShowMessage(QStringLiteral("スクリプトのコンパイル中にエラーが発生しました"), explanation,
                                    QStringLiteral("OK"), QString(), kStopIcon);
        if (!MainThread::HasWidgetApplication()) return;
        const QString source = VisibleSource();
        QPointer<TSErrListWindow> window;
        MainThread::RunBlocking([&window, &source] {
            window = TSErrListWindow::Instance();
            window->InitWithScript(source);
            window->show();
        });
        m_errW = window;
    }
    QPointer<TSErrListWindow> window = m_errW;
    if (!window) return;
    // The lambda holds a guarded pointer and tests it again on the main thread, since the user may
    // have closed the list in the meantime.
    MainThread::RunBlocking([window, line, number] {
        if (window) window->AddErr(line, number);
    });
}

void TavraZUScript::Event_RuntimeError(int, const QString& message) {
    const QString text = QStringLiteral("スクリプトの実行中にエラーが発生しました") + kCR + kCR + QStringLiteral("内容：") + message;
    if (!FirstShowing(text)) return;
    ModMessage::Msg_ShowMessage(text, QString(), QStringLiteral("OK"), QString(), kStopIcon);
}
