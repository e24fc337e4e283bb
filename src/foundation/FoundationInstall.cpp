#include "foundation/FoundationInstall.h"

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "framework/FrameworkLog.h"
#include "framework/zuscript/ZuScript.h"
#include "platform/PlatformLog.h"

namespace foundation {

QString InstallServices() {
    PlatformLog::SetErrorLogger([](const QString& sender, const QString& message) { ErrMng::LogError(sender, message); });
    FrameworkLog::SetErrorLogger([](const QString& sender, const QString& message) { ErrMng::LogError(sender, message); });
    // Script members that need the main thread reach it from a script running on a worker.
    ZuScript::MainThreadHook().Set([](const std::function<void()>& work) { MainThread::RunBlocking(work); });
    // What the picture decoders have to say about a file goes to the debug log, once a file.
    LogMng::TakeDecoderWarnings();
    return {};
}

}  // namespace foundation
