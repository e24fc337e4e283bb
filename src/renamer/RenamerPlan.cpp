/*
 * Carries out a batch of renames, each inside the item's own folder, and takes the finished ones
 * back when one fails. Add collects the steps; Run checks them all against the disk before the
 * first rename, then works from the deepest paths upward. Each rename passes through
 * renameRecorded, which writes it to a journal file beforehand, while m_done keeps the same moves
 * in memory for undo. Run deletes its journal at the end, so one that is found later belongs to a
 * run that was cut short, and RecoverJournals plays it back.
 */
#include "renamer/RenamerPlan.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "settings/SpFolders.h"

namespace {
QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // A path directly under the root, such as "/a", has its slash at 0 and gives "/" instead of an
    // empty path.
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}
QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }
// Bytes that are not valid UTF-8 are replaced here, so the result belongs in messages and must not
// be used to build a path.
QString shown(const QByteArray& name) { return QString::fromUtf8(name); }
int depthOf(const QByteArray& path) { return int(path.count('/')); }
// Why a rename failed, in words for the user; the system's own text only where no words fit.
QString reasonOf(int error) {
    switch (error) {
    case EPERM: return QStringLiteral("この項目の名前の変更は許可されていません");
    case EACCES: return QStringLiteral("このフォルダの項目の名前を変更する権限がありません");
    case EROFS: return QStringLiteral("読み取り専用のディスクにあります");
    case EEXIST:
    case ENOTEMPTY: return QStringLiteral("同じ名前の項目がすでにあります");
    case ENOENT: return QStringLiteral("項目が見つかりません");
    case EBUSY: return QStringLiteral("項目が使用中です");
    case ENAMETOOLONG: return QStringLiteral("名前が長過ぎます");
    case EINVAL: return QStringLiteral("使えない名前です");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクに空きがありません");
    case EIO: return QStringLiteral("ディスクの読み書きに失敗しました");
    default: return QStringLiteral("システムのエラー：") + QString::fromLocal8Bit(std::strerror(error));
    }
}
}  // namespace

QByteArray RenamerPlan::TemporaryPrefix() { return QByteArrayLiteral(".tavra-rename-"); }

// ---- The journal --------------------------------------------------------------------------------
// A first line "tavra-rename-journal 1", then one line per rename, undoing ones too, written
// before the rename: the old and the new path, percent-encoded, separated by a tab; a line "!"
// after it when that rename failed. The kernel keeps what was written when the program is killed;
// undoing the lines in reverse restores the names as they were before the run.

namespace {
const QByteArray kJournalHeader = QByteArrayLiteral("tavra-rename-journal 1\n");
const QByteArray kJournalPrefix = QByteArrayLiteral("RenamerJournal-");
const QByteArray kJournalSuffix = QByteArrayLiteral(".log");

// A write may take just part of the bytes, so the loop goes on from where it stopped, and repeats
// a call that a signal interrupted. A result of 0 counts as failure, or the loop might not end.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A process that still runs (or may: another user's).
bool processRuns(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }
}  // namespace

FolderItem RenamerPlan::JournalFolder() { return SpFolders::AppPrefFolder(); }

// The file is opened at the first line, so a run refused by check creates none.
void RenamerPlan::record(const QByteArray& line) {
    if (m_journal < 0 && m_journalPath.isEmpty()) {
        const FolderItem folder = JournalFolder();
        // A path that is not empty marks the attempt as made, so later lines of a run do not try
        // again after a failure. closeJournal clears it for the next run.
        m_journalPath = "-";  // tried once per run
        if (folder.IsNull()) return;
        // The process number in the name lets RecoverJournals leave alone the journal of a program
        // that still runs.
        const FolderItem file = folder.ChildBytes(kJournalPrefix + QByteArray::number(qint64(::getpid())) + kJournalSuffix);
        if (file.IsNull()) return;
        m_journalPath = file.NativePathBytes();
        m_journal = ::open(m_journalPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (m_journal < 0 || !writeAll(m_journal, kJournalHeader)) {
            ErrMng::LogError(QStringLiteral("RenamerPlan"),
                             QStringLiteral("変更の記録を書き出せません：") + QString::fromLocal8Bit(std::strerror(errno)));
            // The message above is built first because closing may change errno. closeJournal also
            // clears the path, so the mark has to be set again afterwards.
            closeJournal();
            m_journalPath = "-";
            return;
        }
    }
    // Without a journal the renames go on. undo still works, since it reads m_done; what is lost
    // is the recovery after the program is killed.
    if (m_journal < 0) return;
    if (!writeAll(m_journal, line))
        ErrMng::LogError(QStringLiteral("RenamerPlan"),
                         QStringLiteral("変更の記録を書き出せません：") + QString::fromLocal8Bit(std::strerror(errno)));
}

// Has to come after undo: once the file is gone, a half-restored batch can no longer be recovered,
// and a file that stayed after a finished run would have its names turned back at the next
// recovery.
void RenamerPlan::closeJournal() {
    if (m_journal >= 0) {
        ::close(m_journal);
        m_journal = -1;
        ::unlink(m_journalPath.constData());
    }
    m_journalPath.clear();
}

int RenamerPlan::RecoverJournals() {
    const FolderItem folder = JournalFolder();
    if (folder.IsNull()) return 0;
    // The journals are collected first and handled after the listing, because handling them
    // deletes entries from the folder being listed.
    std::vector<QByteArray> journals;
    folder.ListEntries(
        FolderItem::ListDetail::Names,
        [&](FolderItem::ListEntry& entry, size_t) {
            const QByteArray name = entry.item.NameBytes();
            if (!name.startsWith(kJournalPrefix) || !name.endsWith(kJournalSuffix)) return;
            bool numeric = false;
            const qint64 pid =
                name.mid(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - kJournalSuffix.size()).toLongLong(&numeric);
            // A journal with this process's own number is accepted: at program start no run has
            // happened yet, so it comes from an earlier process that had the same number.
            if (!numeric || (pid != qint64(::getpid()) && processRuns(pid))) return;
            journals.push_back(entry.item.NativePathBytes());
        },
        nullptr, false);
    int restored = 0;
    for (const QByteArray& journal : journals) {
        QFile file(QString::fromLocal8Bit(journal));
        QByteArray text;
        if (file.open(QIODevice::ReadOnly)) text = file.read(64 * 1024 * 1024);
        file.close();
        QList<QByteArray> lines = text.split('\n');
        if (!lines.isEmpty() && lines.first() + '\n' == kJournalHeader) {
            std::vector<std::pair<QByteArray, QByteArray>> moves;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                if (lines[i] == "!") {
                    // That rename did not take place, so its move must not be undone.
                    if (!moves.empty()) moves.pop_back();
                    continue;
                }
                const QList<QByteArray> paths = lines[i].split('\t');
                if (paths.size() != 2) continue;  // the line being written when the program stopped
                moves.emplace_back(QByteArray::fromPercentEncoding(paths[0]), QByteArray::fromPercentEncoding(paths[1]));
            }
            // Backwards, because a later move may have taken a name that an earlier one set free.
            // Undoing lines need no special case: after a→b and b→a the playback renames a to b
            // and then b to a, which ends at a.
            for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
                const QByteArray& from = move->first;
                const QByteArray& to = move->second;
                // RenameBytes is given a bare name, so a move between two folders cannot be undone
                // this way and is skipped.
                if (from.isEmpty() || to.isEmpty() || parentOf(from) != parentOf(to)) continue;
                FolderItem item = FolderItem::FromNativeBytes(to);
                // A line is written before its rename, so the new path may not exist if the
                // program stopped in between; then there is nothing to undo.
                if (!item.Info()) continue;
                if (item.RenameBytes(nameOf(from))) {
                    ++restored;
                    LogMng::AddToLog(QStringLiteral("RenamerPlan"),
                                     QStringLiteral("中断された名前の変更を元に戻しました：") + shown(nameOf(to)) +
                                         QStringLiteral(" → ") + shown(nameOf(from)));
                } else {
                    ErrMng::LogError(QStringLiteral("RenamerPlan"),
                                     QStringLiteral("中断された名前の変更を元に戻せません：") + shown(to) + QStringLiteral(" → ") +
                                         shown(nameOf(from)) + QStringLiteral("（") + reasonOf(item.LastErrorCode()) +
                                         QStringLiteral("）"));
                }
            }
        }
        ::unlink(journal.constData());
    }
    return restored;
}

void RenamerPlan::Add(const FolderItem& item, const QByteArray& newName) {
    if (item.IsNull()) return;
    // The first entry for a path counts; a second one for the same path is dropped, whatever its
    // new name.
    if (m_items.contains(item.NativePathBytes())) return;
    m_items.insert(item.NativePathBytes());
    Step step;
    step.original = item;
    step.newName = newName;
    step.current = item.NativePathBytes();
    const FolderItem target = item.Parent().ChildBytes(newName);
    // An empty target stands for a name the folder does not accept. Add reports nothing; check
    // refuses the whole batch on it.
    step.target = target.IsNull() ? QByteArray() : target.NativePathBytes();
    m_steps.push_back(std::move(step));
}

bool RenamerPlan::check(Outcome& outcome) {
    QSet<QByteArray> sources;
    // All sources are gathered before any target is judged, so a step may aim at a name that
    // another step gives up. This lets a→b and b→a pass, and also a step that keeps its name.
    for (const Step& step : m_steps) sources.insert(step.current);
    QSet<QByteArray> targets;
    for (Step& step : m_steps) {
        auto refuse = [&](const QString& reason) {
            outcome.ok = false;
            outcome.oldName = step.original.Name();
            outcome.newName = shown(step.newName);
            outcome.reason = reason;
            return false;
        };
        const auto source = step.original.Info();
        if (!source) return refuse(QStringLiteral("元の項目が見つかりません"));
        // The limit counts bytes, not characters: a kana takes three, so 85 of them fit and 86 do
        // not.
        if (step.target.isEmpty() || step.newName.size() > 255) return refuse(QStringLiteral("使えない名前です"));
        if (targets.contains(step.target)) return refuse(QStringLiteral("同じ名前が二度使われています"));
        targets.insert(step.target);
        const auto there = FolderItem::FromNativeBytes(step.target).Info();
        if (!there || sources.contains(step.target)) continue;
        // The folder answers for the new spelling with the item itself: it ignores letter case.
        if (there->device == source->device && there->inode == source->inode) {
            // Run then moves the item to a temporary name first, so the new spelling is free when
            // the final rename asks for it.
            step.throughTemporary = true;
            continue;
        }
        return refuse(QStringLiteral("同じ名前の項目がすでにあります"));
    }
    return true;
}

bool RenamerPlan::renameRecorded(const QByteArray& from, const QByteArray& to, int& error) {
    FolderItem item = FolderItem::FromNativeBytes(from);
    // Written before the rename: if the program is killed between the two, recovery finds a line
    // without effect and skips it, whereas the other order could leave a rename without a record.
    // Encoding keeps a tab or line break in a name from splitting the line.
    record(from.toPercentEncoding("/") + '\t' + to.toPercentEncoding("/") + '\n');
    if (!item.RenameBytes(nameOf(to))) {
        error = item.LastErrorCode();
        record(QByteArrayLiteral("!\n"));
        return false;
    }
    // Runs for every rename that succeeds, including those to temporary names and those made by
    // undo, so the receiver can follow an item step by step.
    if (AfterMove) AfterMove(from, to);
    return true;
}

bool RenamerPlan::move(Step& step, const QByteArray& to, Outcome& outcome) {
    int error = 0;
    if (!renameRecorded(step.current, to, error)) {
        outcome.ok = false;
        outcome.oldName = step.original.Name();
        outcome.newName = shown(step.newName);
        outcome.reason = reasonOf(error);
        return false;
    }
    // The old path has to be noted before `current` is overwritten, as undo needs both ends.
    m_done.push_back({step.current, to});
    step.current = to;
    return true;
}

bool RenamerPlan::moveToTemporary(Step& step, Outcome& outcome) {
    const QByteArray folder = parentOf(step.current);
    // Shared by all plans of the process, so later runs go on counting; the process number keeps
    // two running programs apart.
    static int counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryPrefix() + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(++counter);
        const QByteArray path = folder + (folder.endsWith('/') ? "" : "/") + name;
        if (FolderItem::FromNativeBytes(path).Info()) continue;
        int error = 0;
        if (renameRecorded(step.current, path, error)) {
            m_done.push_back({step.current, path});
            step.current = path;
            return true;
        }
        // The name was taken after the look above, so the next number is tried. Another error
        // would come back with any name and ends the search.
        if (error != EEXIST) {
            outcome.ok = false;
            outcome.oldName = step.original.Name();
            outcome.newName = shown(step.newName);
            outcome.reason = reasonOf(error);
            return false;
        }
    }
    outcome.ok = false;
    outcome.oldName = step.original.Name();
    outcome.newName = shown(step.newName);
    outcome.reason = reasonOf(EEXIST);
    return false;
}

// Goes backwards so that each old name is free again when its turn comes. A move that fails is
// noted and the rest are still tried; the journal records these renames too.
void RenamerPlan::undo(Outcome& outcome) {
    for (auto it = m_done.rbegin(); it != m_done.rend(); ++it) {
        int error = 0;
        if (!renameRecorded(it->to, it->from, error)) outcome.notRestored << shown(nameOf(it->to));
    }
    m_done.clear();
}

RenamerPlan::Outcome RenamerPlan::Run() {
    Outcome outcome;
    m_done.clear();
    if (m_steps.empty()) return outcome;
    if (check(outcome)) {
        std::vector<Step*> order;
        for (Step& step : m_steps) order.push_back(&step);
        // Deepest first: "/d/x" has two slashes and is renamed before "/d" with one, since after
        // the folder's rename the path "/d/x" would no longer exist. The stable sort keeps the
        // order of Add within a level.
        std::stable_sort(order.begin(), order.end(),
                         [](const Step* a, const Step* b) { return depthOf(a->current) > depthOf(b->current); });
        // A rename stays in its folder, so a step can wait only for steps of its own depth, and
        // each level can be settled alone.
        size_t levelStart = 0;
        while (outcome.ok && levelStart < order.size()) {
            const int depth = depthOf(order[levelStart]->current);
            size_t levelEnd = levelStart;
            while (levelEnd < order.size() && depthOf(order[levelEnd]->current) == depth) ++levelEnd;
            // Who holds each path of this level now; a step whose target is held waits for the
            // holder, followed along the chain; a chain that comes back to itself is a cycle.
            QHash<QByteArray, Step*> holder;
            for (size_t i = levelStart; i < levelEnd; ++i) holder.insert(order[i]->current, order[i]);
            for (size_t i = levelStart; i < levelEnd && outcome.ok; ++i) {
                // Already moved as part of the chain of an earlier step.
                if (order[i]->done) continue;
                std::vector<Step*> chain;
                QSet<Step*> inChain;
                for (Step* cur = order[i];;) {
                    chain.push_back(cur);
                    inChain.insert(cur);
                    Step* next = holder.value(cur->target, nullptr);
                    // The chain ends where the target is held by no step, or by the step itself
                    // because the name does not change.
                    if (!next || next == cur) break;
                    if (inChain.contains(next)) {
                        // Moving one member aside opens the cycle. For a→b and b→a the first item
                        // goes to a temporary name, then b becomes a, then the temporary name
                        // becomes b. The table is keyed by current path, so the entry is removed
                        // before the move and put back under the new path.
                        holder.remove(next->current);
                        if (!moveToTemporary(*next, outcome)) break;
                        holder.insert(next->current, next);
                        break;
                    }
                    cur = next;
                }
                // From the end of the chain, where the target is free: for x→y and y→z, y becomes
                // z first and x can then take y.
                for (auto it = chain.rbegin(); it != chain.rend() && outcome.ok; ++it) {
                    Step& step = **it;
                    holder.remove(step.current);
                    if (step.throughTemporary && !moveToTemporary(step, outcome)) break;
                    if (!move(step, step.target, outcome)) break;
                    step.done = true;
                }
            }
            levelStart = levelEnd;
        }
    }
    // undo runs while the journal is still open, so a kill during the undoing can be recovered as
    // well.
    if (!outcome.ok) undo(outcome);
    closeJournal();
    for (const Step& step : m_steps)
        outcome.renamed.emplace_back(step.original, outcome.ok ? FolderItem::FromNativeBytes(step.target) : step.original);
    return outcome;
}

QString RenamerPlan::FailureMessage(const Outcome& outcome) {
    // The three texts go in with one call to arg, so a "%1" inside a file name is not taken for a
    // placeholder.
    return QStringLiteral("「%1」の名前を「%2」に変更できませんでした（%3）。ファイル名はすべて変更前のままです。")
        .arg(outcome.oldName, outcome.newName, outcome.reason);
}

// Empty when undo brought everything back, so a caller can tell from it whether there is more to
// show.
QString RenamerPlan::FailureExplanation(const Outcome& outcome) {
    if (outcome.notRestored.isEmpty()) return QString();
    return QStringLiteral("元の名前に戻せなかった項目：") + outcome.notRestored.join(QStringLiteral("、"));
}
