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

namespace {
const QChar kCR(13);
constexpr int32_t kStopIcon = 3;
}  // namespace

TavraZUScript::TavraZUScript(const QString& contextName, std::shared_ptr<ZuRunChain> callerChain, PicturePtr target) {
    if (callerChain) {
        m_runChain = std::move(callerChain);
        if (!ChainData(m_runChain.get())) m_runChain->target = std::make_shared<TSChainData>();
    } else {
        m_runChain = std::make_shared<ZuRunChain>();
        auto data = std::make_shared<TSChainData>();
        data->target = target;
        m_runChain->target = data;
        if (target) m_runChain->SizeForTarget(int64_t(target->Width()) * target->Height());
    }
    SetChain(m_runChain);
    SwitchContext(contextName);
}

TavraZUScript::~TavraZUScript() {
    if (auto* c = dynamic_cast<TavraScriptGlobalContext*>(Context.get()); c && c->Opener() == this) c->SetOpener(nullptr);
}

TSChainData* TavraZUScript::ChainData(const ZuRunChain* chain) {
    return chain ? dynamic_cast<TSChainData*>(chain->target.get()) : nullptr;
}

QString TavraZUScript::WithCRLineEnds(const QString& text) {
    QString out = text;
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
        if (m_errW) {
            QPointer<TSErrListWindow> window = m_errW;
            m_errW.clear();
            MainThread::RunBlocking([window] {
                if (window) window->close();
            });
        }
        m_listStarted = false;
        Source = WithCRLineEnds(Source);
        ZuScript::Run();
        if (auto* c = dynamic_cast<TavraScriptGlobalContext*>(Context.get()); c && c->Opener() == this) c->SetOpener(nullptr);
        Context.reset();
    } catch (...) {
        ErrMng::Error(QStringLiteral("TavraZUScript:Run") + kCR + kCR + QStringLiteral("スクリプトの実行中にエラーが発生しました"));
    }
}

void TavraZUScript::Event_Print(const QString& text) { m_result = text; }

void TavraZUScript::Event_CompilerError(int line, int number, const QString& message) {
    if (!m_listStarted) {
        m_listStarted = true;
        ModMessage::Msg_ShowMessage(QStringLiteral("スクリプトのコンパイル中にエラーが発生しました"),
                                    QStringLiteral("line : ") + QString::number(line) + kCR + QStringLiteral("msg : ") +
                                        message + QLatin1Char('(') + QString::number(number) + QLatin1Char(')'),
                                    QStringLiteral("OK"), QString(), kStopIcon);
        if (!MainThread::HasWidgetApplication()) return;
        const QString source = Source;
        QPointer<TSErrListWindow> window;
        MainThread::RunBlocking([&window, &source] {
            window = TSErrListWindow::Instance();
            window->InitWithScript(source);
            window->show();
        });
        m_errW = window;
    }
    QPointer<TSErrListWindow> window = m_errW;
    MainThread::RunBlocking([window, line, number] {
        if (window) window->AddErr(line, number);
    });
}

void TavraZUScript::Event_RuntimeError(int, const QString& message) {
    ModMessage::Msg_ShowMessage(QStringLiteral("スクリプトの実行中にエラーが発生しました") + kCR + kCR + QStringLiteral("内容：") + message,
                                QString(), QStringLiteral("OK"), QString(), kStopIcon);
}
