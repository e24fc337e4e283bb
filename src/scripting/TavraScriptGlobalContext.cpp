/*
 * Implements the functions a script can call under any context, and the table that binds them to
 * script names. A call enters through a lambda in Table, which charges the run for costly members,
 * unpacks the arguments and calls the method of the same name. SetOpener has to come before a run
 * that needs its chain: boxes ask the chain whether the run is stopping, nested runners join it,
 * and the published picture is kept in its data. Other settings go to TavraScriptMng, shared by
 * all runs. File names pass through Protected_GetFolderItem before anything is opened.
 */
#include "scripting/TavraScriptGlobalContext.h"

#include "framework/Hook.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "scripting/TavraScriptMng.h"
#include "scripting/TavraZUScript.h"

#include <QFile>
#include <QFileDialog>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Hook<TavraScriptGlobalContext::Chooser>& FolderChooser() {
    static Hook<TavraScriptGlobalContext::Chooser> hook;
    return hook;
}
Hook<TavraScriptGlobalContext::Chooser>& FileChooser() {
    static Hook<TavraScriptGlobalContext::Chooser> hook;
    return hook;
}

// A box or chooser a script shows costs its run this many steps (16 units a step).
constexpr int64_t kBoxUnits = TavraScriptGlobalContext::kBoxSteps * 16;

// Ignores letter case, as the keys of the shared settings do, so another spelling of the key
// cannot slip past the chain into those settings.
bool IsPublishedKey(const QString& key) {
    return key.compare(QLatin1String(TavraScriptGlobalContext::kPublishedPictureKey), Qt::CaseInsensitive) == 0;
}

// Lets a script write the source of a nested script inside a string literal without doubling
// quotes: TS_MsgBox 'Hi' becomes TS_MsgBox "Hi". Every apostrophe is turned, also one inside a
// word or a comment of the nested source.
QString Apostrophes(const QString& source) {
    QString out = source;
    out.replace(QLatin1Char('\''), QLatin1Char('"'));
    return out;
}

// A regular file's bytes, at most `limit` + 1 of them; empty for anything else (a FIFO, a device
// or a folder is never opened for reading, so nothing blocks).
QByteArray RegularFileBytes(const QString& path, qint64 limit, bool& tooLong) {
    tooLong = false;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK makes the open of a FIFO without a writer return at once instead of waiting;
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    QByteArray out;
    // The type is asked of the open descriptor, not of the path, so the file tested is the file
    // read even if the path is replaced in between.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, n);
            // Tested after the append, so the array can pass the limit by up to one 65536-byte
            // block before reading stops.
            if (out.size() > limit) {
                tooLong = true;
                break;
            }
        }
    }
    ::close(fd);
    return out;
}
}  // namespace

TavraScriptGlobalContext::Chooser TavraScriptGlobalContext::SetFolderChooserForTesting(Chooser chooser) {
    return FolderChooser().Set(std::move(chooser));
}
TavraScriptGlobalContext::Chooser TavraScriptGlobalContext::SetFileChooserForTesting(Chooser chooser) {
    return FileChooser().Set(std::move(chooser));
}

// The chain is held weakly, so a context that outlives its run does not keep the chain alive;
// Chain() then gives null. Passing null clears both the opener and the chain.
void TavraScriptGlobalContext::SetOpener(TavraZUScript* opener) {
    m_opener = opener;
    m_chain = opener ? opener->RunChain() : std::shared_ptr<ZuRunChain>();
}

// A context without a chain has no run to ask, so there a quit is the sole reason to refuse.
bool TavraScriptGlobalContext::MayShowBox() const {
    if (TavraZUScript::Quitting()) return false;
    const auto chain = Chain();
    return !chain || (!chain->Cancelled() && chain->fatal == 0);
}

void TavraScriptGlobalContext::StopRun() {
    // The local shared_ptr keeps the chain alive for the length of the call, which gets a bare
    // pointer.
    const auto chain = Chain();
    TavraZUScript::StopRun(chain.get());
}

void TavraScriptGlobalContext::TS_MsgBox(const QString& message) {
    if (!MayShowBox()) return;
    const QString ok = QStringLiteral("OK");
    // Escape and the close box answer the stop button.
    if (ModMessage::Msg_ShowMessage_3(message, QString(), ok, QString::fromUtf8(kStopCaption), QString(), 0) != ok) StopRun();
}

// Three outcomes: yes gives true, no gives false, and any other answer stops the run and gives
// false. When no box may be shown the answer is false as well, so a script cannot tell that apart
// from no.
bool TavraScriptGlobalContext::TS_YesNoBox(const QString& question) {
    if (!MayShowBox()) return false;
    const QString yes = QStringLiteral("はい");
    const QString no = QStringLiteral("いいえ");
    const QString chosen = ModMessage::Msg_ShowMessage_3(question, QString(), yes, QString::fromUtf8(kStopCaption), no, 1);
    if (chosen != yes && chosen != no) StopRun();
    return chosen == yes;
}

void TavraScriptGlobalContext::TS_Log(const QString& sender, const QString& message) { LogMng::AddToLog(sender, message); }

QString TavraScriptGlobalContext::TS_SelectFolder() {
    if (!MayShowBox()) return QString();
    // A test's answerer replaces the dialog and runs on the calling thread, without the hop to the
    // main thread.
    if (Chooser chooser = FolderChooser().Get()) return chooser();
    QString chosen;
    // The lambda writes to a local by reference, so the call has to wait for the dialog. A
    // cancelled dialog leaves the string empty.
    MainThread::RunBlocking([&chosen] { chosen = QFileDialog::getExistingDirectory(nullptr); });
    return chosen;
}

QString TavraScriptGlobalContext::TS_GetOpenFolderItem() {
    if (!MayShowBox()) return QString();
    if (Chooser chooser = FileChooser().Get()) return chooser();
    QString chosen;
    MainThread::RunBlocking([&chosen] { chosen = QFileDialog::getOpenFileName(nullptr); });
    return chosen;
}

void TavraScriptGlobalContext::TS_SetPref(const QString& key, const QString& value) {
    TavraScriptMng::SetPref(key, value);
}

QString TavraScriptGlobalContext::TS_GetPref(const QString& key) { return TavraScriptMng::GetPref(key).StringValue(); }

// The runner is given this run's chain, so the nested script belongs to the same chain as its
// caller. The result is read after Run returns, while the runner still exists.
QString TavraScriptGlobalContext::TS_RunScript(const QString& source, const QString& contextName) {
    TavraZUScript runner(contextName, Chain());
    runner.Source = Apostrophes(source);
    runner.Run();
    return runner.GetResult();
}

QString TavraScriptGlobalContext::TS_RunScriptWithContext(const QString& source, const QString& name) {
    TavraZUScript runner(QString(), Chain());
    // The name is a settings key under which an object was stored with TS_SetObjectPref, not the
    // name of a context class. If nothing is found, the error is logged and the run still starts,
    // with a null Context.
    ObjectPtr context = TS_GetObjectPref(name);
    if (!context)
        ErrMng::LogError(QStringLiteral("TSGlobalContextt"),
                         QStringLiteral("Err@TS_RunScriptWithContext -- コンテキスト ") + name + QStringLiteral("は定義されていません"));
    runner.Context = context;
    runner.Source = Apostrophes(source);
    runner.Run();
    return runner.GetResult();
}

ObjectPtr TavraScriptGlobalContext::TS_GetObjectPref(const QString& key) {
    if (IsPublishedKey(key)) {
        // The local keeps the chain, and with it the data pointed to, alive until the object has
        // been copied out.
        const auto chain = Chain();
        TSChainData* data = TavraZUScript::ChainData(chain.get());
        return data ? data->published : nullptr;
    }
    return TavraScriptMng::GetPref(key).ObjectValue();
}

void TavraScriptGlobalContext::TS_SetObjectPref(const QString& key, const ObjectPtr& object) {
    if (IsPublishedKey(key)) {
        const auto chain = Chain();
        // Without chain data the object is dropped; it is not put in the shared settings, where
        // runs on other threads would see it.
        if (TSChainData* data = TavraZUScript::ChainData(chain.get())) data->published = object;
        return;
    }
    TavraScriptMng::SetPref(key, Variant(object));
}

// An empty path gives a null item and a leading slash is taken as absolute. Any other path needs
// an opener with a source directory; without one the item is null, and the process's working
// directory is not tried.
FolderItem TavraScriptGlobalContext::Protected_GetFolderItem(const QString& path) const {
    if (path.isEmpty()) return FolderItem();
    if (path.startsWith(QLatin1Char('/'))) return FolderItem(path);
    if (m_opener) {
        const FolderItem directory = m_opener->GetSourceDirectory();
        if (!directory.IsNull()) {
            const FolderItem child = directory.Child(path);
            if (!child.IsNull()) return child;
        }
    }
    return FolderItem();
}

QString TavraScriptGlobalContext::TS_OpenTextFile(const QString& path) {
    const FolderItem item = Protected_GetFolderItem(path);
    if (item.IsNull() || !item.Exists()) return QString();
    // UTF-8 takes at least one byte a unit: a file within the limit in bytes fits; beyond it the
    // decoded text decides.
    bool tooLong = false;
    // A UTF-16 unit takes at most three bytes in UTF-8, so a file of more than four times the
    // limit cannot hold an allowed text and is refused without being decoded.
    const QByteArray bytes = RegularFileBytes(item.NativePath(), qint64(kZuMaxStringLength) * 4, tooLong);
    if (tooLong) throw ZuRuntimeError(ZuR_StringLength);
    QString text = QString::fromUtf8(bytes);
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() > kZuMaxStringLength) throw ZuRuntimeError(ZuR_StringLength);
    return text;
}

// Resolves the name without asking whether the file exists, unlike TS_OpenTextFile, so the answer
// can be the path of a file yet to be made.
QString TavraScriptGlobalContext::TS_GetFolderItem(const QString& path) {
    const FolderItem item = Protected_GetFolderItem(path);
    return item.IsNull() ? QString() : item.AbsolutePath();
}

// Built once, on first use; subclasses copy the result. The static_cast in self is unchecked, so
// the table must be used with objects derived from this class. Entries without the last true run
// on the thread of the run.
const ZuHostClass& TavraScriptGlobalContext::Table() {
    static const ZuHostClass table = [] {
        using C = TavraScriptGlobalContext;
        const ZuParam S{ZuType::String};
        const ZuParam O{ZuType::Object};
        auto self = [](Object* o) { return static_cast<C*>(o); };
        ZuHostClass t;
        t.Method(QStringLiteral("TS_MsgBox"), {S}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) {
                     // A box costs 1,000,000 steps of 16 units, so 16,000,000 units. The charge
                     // comes before the method asks MayShowBox, so a box that is held back costs
                     // as much as one shown.
                     f.ChargeUnits(kBoxUnits);
                     self(o)->TS_MsgBox(f.args[0].s);
                 }, true);
        t.Method(QStringLiteral("TS_YesNoBox"), {S}, ZuType::Boolean,
                 [self](Object* o, ZuCallFrame& f) {
                     f.ChargeUnits(kBoxUnits);
                     f.result.b = self(o)->TS_YesNoBox(f.args[0].s);
                 }, true);
        t.Method(QStringLiteral("TS_Log"), {S, S}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { self(o)->TS_Log(f.args[0].s, f.args[1].s); });
        t.Method(QStringLiteral("TS_SelectFolder"), {}, ZuType::String,
                 [self](Object* o, ZuCallFrame& f) {
                     f.ChargeUnits(kBoxUnits);
                     f.result.s = self(o)->TS_SelectFolder();
                 }, true);
        t.Method(QStringLiteral("TS_GetOpenFolderItem"), {}, ZuType::String,
                 [self](Object* o, ZuCallFrame& f) {
                     f.ChargeUnits(kBoxUnits);
                     f.result.s = self(o)->TS_GetOpenFolderItem();
                 }, true);
        t.Method(QStringLiteral("TS_SetPref"), {S, S}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { self(o)->TS_SetPref(f.args[0].s, f.args[1].s); });
        t.Method(QStringLiteral("TS_GetPref"), {S}, ZuType::String,
                 [self](Object* o, ZuCallFrame& f) { f.result.s = self(o)->TS_GetPref(f.args[0].s); });
        t.Method(QStringLiteral("TS_RunScript"), {S, S}, ZuType::String,
                 [self](Object* o, ZuCallFrame& f) { f.result.s = self(o)->TS_RunScript(f.args[0].s, f.args[1].s); });
        t.Method(QStringLiteral("TS_RunScriptWithContext"), {S, S}, ZuType::String, [self](Object* o, ZuCallFrame& f) {
            f.result.s = self(o)->TS_RunScriptWithContext(f.args[0].s, f.args[1].s);
        });
        t.Method(QStringLiteral("TS_GetObjectPref"), {S}, ZuType::Object,
                 [self](Object* o, ZuCallFrame& f) { f.result.o = self(o)->TS_GetObjectPref(f.args[0].s); });
        t.Method(QStringLiteral("TS_SetObjectPref"), {S, O}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { self(o)->TS_SetObjectPref(f.args[0].s, f.args[1].o); });
        // The same script name with one argument; it ends in the virtual two-argument method with
        // an empty context name, so an override in a subclass serves both forms.
        t.Method(QStringLiteral("TS_RunScript"), {S}, ZuType::String,
                 [self](Object* o, ZuCallFrame& f) { f.result.s = self(o)->TS_RunScript(f.args[0].s); });
        t.Method(QStringLiteral("TS_OpenTextFile"), {S}, ZuType::String, [self](Object* o, ZuCallFrame& f) {
            f.result.s = self(o)->TS_OpenTextFile(f.args[0].s);
            // Charged after the read, when the length is known: a text of 1,600 units costs 1,600,
            // or 100 steps.
            f.ChargeUnits(f.result.s.size());
        });
        t.Method(QStringLiteral("TS_GetFolderItem"), {S}, ZuType::String,
                 [self](Object* o, ZuCallFrame& f) { f.result.s = self(o)->TS_GetFolderItem(f.args[0].s); });
        return t;
    }();
    return table;
}
