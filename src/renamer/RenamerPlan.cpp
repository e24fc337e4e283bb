#include "renamer/RenamerPlan.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}
QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }
QString shown(const QByteArray& name) { return QString::fromUtf8(name); }
int depthOf(const QByteArray& path) { return int(path.count('/')); }
QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

QByteArray RenamerPlan::TemporaryPrefix() { return QByteArrayLiteral(".tavra-rename-"); }

void RenamerPlan::Add(const FolderItem& item, const QByteArray& newName) {
    if (item.IsNull()) return;
    if (m_items.contains(item.NativePathBytes())) return;
    m_items.insert(item.NativePathBytes());
    Step step;
    step.original = item;
    step.newName = newName;
    step.current = item.NativePathBytes();
    const FolderItem target = item.Parent().ChildBytes(newName);
    step.target = target.IsNull() ? QByteArray() : target.NativePathBytes();
    m_steps.push_back(std::move(step));
}

bool RenamerPlan::check(Outcome& outcome) {
    QSet<QByteArray> sources;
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
        if (step.target.isEmpty() || step.newName.size() > 255) return refuse(QStringLiteral("使えない名前です"));
        if (targets.contains(step.target)) return refuse(QStringLiteral("同じ名前が二度使われています"));
        targets.insert(step.target);
        const auto there = FolderItem::FromNativeBytes(step.target).Info();
        if (!there || sources.contains(step.target)) continue;
        // The folder answers for the new spelling with the item itself: it ignores letter case.
        if (there->device == source->device && there->inode == source->inode) {
            step.throughTemporary = true;
            continue;
        }
        return refuse(QStringLiteral("同じ名前の項目がすでにあります"));
    }
    return true;
}

bool RenamerPlan::move(Step& step, const QByteArray& to, Outcome& outcome) {
    FolderItem item = FolderItem::FromNativeBytes(step.current);
    if (!item.RenameBytes(nameOf(to))) {
        outcome.ok = false;
        outcome.oldName = step.original.Name();
        outcome.newName = shown(step.newName);
        outcome.reason = reasonOf(item.LastErrorCode());
        return false;
    }
    m_done.push_back({step.current, to});
    step.current = to;
    return true;
}

bool RenamerPlan::moveToTemporary(Step& step, Outcome& outcome) {
    const QByteArray folder = parentOf(step.current);
    static int counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryPrefix() + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(++counter);
        const QByteArray path = folder + (folder.endsWith('/') ? "" : "/") + name;
        if (FolderItem::FromNativeBytes(path).Info()) continue;
        FolderItem item = FolderItem::FromNativeBytes(step.current);
        if (item.RenameBytes(name)) {
            m_done.push_back({step.current, path});
            step.current = path;
            return true;
        }
        if (item.LastErrorCode() != EEXIST) {
            outcome.ok = false;
            outcome.oldName = step.original.Name();
            outcome.newName = shown(step.newName);
            outcome.reason = reasonOf(item.LastErrorCode());
            return false;
        }
    }
    outcome.ok = false;
    outcome.oldName = step.original.Name();
    outcome.newName = shown(step.newName);
    outcome.reason = reasonOf(EEXIST);
    return false;
}

void RenamerPlan::undo(Outcome& outcome) {
    for (auto it = m_done.rbegin(); it != m_done.rend(); ++it) {
        FolderItem item = FolderItem::FromNativeBytes(it->to);
        if (!item.RenameBytes(nameOf(it->from))) outcome.notRestored << shown(nameOf(it->to));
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
        std::stable_sort(order.begin(), order.end(),
                         [](const Step* a, const Step* b) { return depthOf(a->current) > depthOf(b->current); });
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
                if (order[i]->done) continue;
                std::vector<Step*> chain;
                QSet<Step*> inChain;
                for (Step* cur = order[i];;) {
                    chain.push_back(cur);
                    inChain.insert(cur);
                    Step* next = holder.value(cur->target, nullptr);
                    if (!next || next == cur) break;
                    if (inChain.contains(next)) {
                        holder.remove(next->current);
                        if (!moveToTemporary(*next, outcome)) break;
                        holder.insert(next->current, next);
                        break;
                    }
                    cur = next;
                }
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
    if (!outcome.ok) undo(outcome);
    for (const Step& step : m_steps)
        outcome.renamed.emplace_back(step.original, outcome.ok ? FolderItem::FromNativeBytes(step.target) : step.original);
    return outcome;
}

QString RenamerPlan::FailureMessage(const Outcome& outcome) {
    return QStringLiteral("「%1」の名前を「%2」に変更できませんでした（%3）。ファイル名はすべて変更前のままです。")
        .arg(outcome.oldName, outcome.newName, outcome.reason);
}

QString RenamerPlan::FailureExplanation(const Outcome& outcome) {
    if (outcome.notRestored.isEmpty()) return QString();
    return QStringLiteral("元の名前に戻せなかった項目：") + outcome.notRestored.join(QStringLiteral("、"));
}
