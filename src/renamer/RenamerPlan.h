#pragma once
// The renames of one batch, done all or nothing. Each item is taken once; before anything moves
// the plan is checked against the folders (every source still there, every target free or given
// up by another step). Deeper paths go first, so a folder is renamed after the items inside it;
// chains run in order, and cycles, and letter-case changes on folders that ignore case, pass
// through a temporary name in the same folder. Every rename is FolderItem's, which never replaces
// an item. A refused check or a failing rename undoes what was done, in reverse.
// Names are used as their bytes. While a plan runs, a journal in the settings folder lists every
// rename done so far ("RenamerJournal-<process>.log", removed when the run ends); a program that
// stops in the middle, between the two steps of a cycle too, leaves it behind, and the next start
// (RecoverJournals) undoes those renames in reverse, so every item is back under its old name.
// Threads: main thread (it renames on the caller's thread).
#include <functional>

#include <QByteArray>
#include <QString>
#include <QSet>
#include <QStringList>

#include <vector>

#include "framework/FolderItem.h"

class RenamerPlan {
public:
    // One item to be renamed within its folder; an item given again is left out.
    void Add(const FolderItem& item, const QByteArray& newName);
    int Count() const { return int(m_steps.size()); }

    struct Outcome {
        bool ok = true;
        // The step that failed: its item's old and new name and why.
        QString oldName;
        QString newName;
        QString reason;
        // Items the undo could not put back, by the name they are left under.
        QStringList notRestored;
        // Each item of the plan and where it is now (its new name on success).
        std::vector<std::pair<FolderItem, FolderItem>> renamed;
    };
    Outcome Run();

    // The stop message of a failed run.
    static QString FailureMessage(const Outcome& outcome);
    static QString FailureExplanation(const Outcome& outcome);
    // The prefix of the temporary names the plan uses (tests look for leftovers).
    static QByteArray TemporaryPrefix();

    // Undoes the renames of every journal left by a program that is no longer running (or by
    // this process), newest first, each only where its item is still under the name it was
    // given and its old name is free, and removes the journals. Answers how many renames were
    // undone; what could not be undone is logged.
    static int RecoverJournals();
    // The journals' folder: the settings folder; null without one.
    static FolderItem JournalFolder();

    // Run after each rename of the run with the item's old and new path (tests stop there).
    std::function<void(const QByteArray& from, const QByteArray& to)> AfterMove;

private:
    struct Step {
        FolderItem original;
        QByteArray newName;
        QByteArray current;  // the path the item has now
        QByteArray target;   // the path it goes to
        bool throughTemporary = false;
        bool done = false;
    };
    struct Done {
        QByteArray from;
        QByteArray to;
    };
    bool check(Outcome& outcome);
    bool move(Step& step, const QByteArray& to, Outcome& outcome);
    void undo(Outcome& outcome);
    bool moveToTemporary(Step& step, Outcome& outcome);
    // Renames the item at `from` to `to` (same folder), journaled; the errno when it fails.
    bool renameRecorded(const QByteArray& from, const QByteArray& to, int& error);
    void record(const QByteArray& line);
    void closeJournal();

    std::vector<Step> m_steps;
    std::vector<Done> m_done;
    QSet<QByteArray> m_items;
    int m_journal = -1;
    QByteArray m_journalPath;
};
