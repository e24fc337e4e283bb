// Where an opened picture's picture is (PVTItem::LoadState), one transition a row: the state
// before, what happens, the state after, whether the item counts as loading and initted, and how
// many states the stack it then has keeps (a first stack the preference's count, a picture read
// again 6).
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "PVTTestFiles.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPictureFixture.h"
#include "tasks/PVTPictureSource.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"

namespace {

using State = PVTItem::LoadState;
using tasktest::Gate;

// Gives failure messages a readable state. The switch has no default, so a compiler that checks
// enum switches can point out a state added later without a name.
const char* NameOf(State state) {
    switch (state) {
    case State::Empty: return "Empty";
    case State::Reduced: return "Reduced";
    case State::Loading: return "Loading";
    case State::Full: return "Full";
    case State::Released: return "Released";
    case State::Reloading: return "Reloading";
    }
    // Reached only by a value that matches no enumerator.
    return "?";
}

class PVTItemStateTest : public PVTPictureFixture {
protected:
    // Asks for the picture off the main thread, where the item may decode on the spot instead of
    // returning null. The join blocks the calling thread, so the answer has to come without that
    // thread's event loop; it also makes the write to the captured local visible before it is
    // returned.
    static PicturePtr PictureOnWorker(const PVTItemPtr& item) {
        PicturePtr picture;
        std::thread worker([&] { picture = item->Picture(); });
        worker.join();
        return picture;
    }
    void Truncate(const QString& name) {
        QFile f(box.Path(name));
        // ReadWrite keeps the contents; WriteOnly alone would empty the file before its size is
        // halved. A failed ASSERT leaves only this helper, and the calling row goes on.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    // An item opened from the reduced picture of a JPEG (its full decode starts at once).
    PVTItemPtr OpenedReduced(const QString& name) {
        const FolderItem file = MakeHalvesFile(box, name, 320, 240);
        return PVTItem::MakeWithReduced(file, PVT_TOpenImgOnDef::DecodeReduced(file, QSize(100, 100)));
    }
    // An item of a JPEG given its picture, then left unedited: the source never read the file.
    PVTItemPtr Released(const QString& name) {
        const FolderItem file = MakeHalvesFile(box, name, 200, 100);
        // The pixels are decoded here and handed over, so a later Picture() on the main thread
        // finds nothing kept and has to queue a read.
        auto item = std::make_shared<PVTItem>(file, Picture::FromQImage(QImage(box.Path(name))));
        item->ReleaseImg();
        return item;
    }

    // Set by the events that must freeze the queue and null in the other rows. It is a member so
    // that it outlives the event and the checks run while the queue is still held.
    std::shared_ptr<Gate> gate;  // a held queue, opened when the row ends
};

TEST_F(PVTItemStateTest, TransitionsOfTheLoadState) {
    // Set before any row builds its item: a first stack then has 3 + 1 = 4 slots. A picture read
    // again gets 6 whatever this value is, so the slot count tells which way a stack was made.
    PVTPref::SetMaxUndoCount(3);
    struct Row {
        const char* what;
        // Called only when the row's turn comes, so no item or queued decode of a later row exists
        // yet.
        std::function<PVTItemPtr()> make;  // the item in the state before
        State before;
        std::function<void(const PVTItemPtr&)> event;
        State after;
        bool loading;
        // Compared with SlotCount(), which counts slots and not the edits made so far.
        int stackStates;  // the stack's states after; 0: no stack
    };
    // The rows that use a file each have a name of their own, so a picture kept for one row cannot
    // answer another. The lambdas capture the fixture and must not outlive this test body.
    const std::vector<Row> rows = {
        {"made from a readable file", [&] { return std::make_shared<PVTItem>(MakePictureFile(box, "a.png"), nullptr); },
         State::Full, [](const PVTItemPtr&) {}, State::Full, false, 4},
        {"made from a picture alone", [&] { return std::make_shared<PVTItem>(FolderItem(), MakePicture(4, 4, Qt::red)); },
         State::Full, [](const PVTItemPtr&) {}, State::Full, false, 4},
        {"an unreadable file stays empty, even when asked for its picture",
         [&] { return std::make_shared<PVTItem>(box.MakeFile(QStringLiteral("b.png"), "no picture"), nullptr); },
         State::Empty,
         [](const PVTItemPtr& item) {
             EXPECT_EQ(item->Picture(), nullptr);
             item->Prefetch();
         },
         State::Empty, false, 0},
        {"opened reduced: the full decode is asked for at once", [&] { return OpenedReduced("c.jpg"); }, State::Loading,
         [](const PVTItemPtr&) {}, State::Loading, true, 0},
        {"its full picture becomes the first stack", [&] { return OpenedReduced("d.jpg"); }, State::Loading,
         [](const PVTItemPtr& item) { Drain(item); }, State::Full, false, 4},
        {"its full decode fails: no picture, not loading",
         [&] {
             const FolderItem file = MakeHalvesFile(box, "e.jpg", 320, 240);
             const auto reduced = PVT_TOpenImgOnDef::DecodeReduced(file, QSize(100, 100));
             // The reduced picture is taken while the file is whole; the cut comes before
             // MakeWithReduced, so the full decode that it starts meets the damaged file.
             Truncate(QStringLiteral("e.jpg"));
             return PVTItem::MakeWithReduced(file, reduced);
         },
         State::Loading,
         [](const PVTItemPtr& item) {
             Drain(item);
             EXPECT_EQ(item->ReducedPicture(), nullptr);
         },
         State::Reduced, false, 0},
        {"opened reduced from a file gone meanwhile: nothing is read",
         [&] {
             const FolderItem file = MakeHalvesFile(box, "f.jpg", 320, 240);
             const auto reduced = PVT_TOpenImgOnDef::DecodeReduced(file, QSize(100, 100));
             // Removed before the item is made, so no full decode starts and the state begins as
             // Reduced, not Loading.
             QFile::remove(box.Path(QStringLiteral("f.jpg")));
             return PVTItem::MakeWithReduced(file, reduced);
         },
         State::Reduced, [](const PVTItemPtr& item) { EXPECT_EQ(item->Picture(), nullptr); }, State::Reduced, false, 0},
        {"a worker's ask makes the first stack", [&] { return OpenedReduced("g.jpg"); }, State::Loading,
         [](const PVTItemPtr& item) { EXPECT_TRUE(PictureOnWorker(item)); }, State::Full, false, 4},
        {"an unedited stack is let go", [&] { return std::make_shared<PVTItem>(MakePictureFile(box, "h.png"), nullptr); },
         State::Full, [](const PVTItemPtr& item) { item->ReleaseImg(); }, State::Released, false, 0},
        {"an edited stack stays",
         [&] {
             auto item = std::make_shared<PVTItem>(MakePictureFile(box, "i.png"), nullptr);
             item->SetIsEditted(true);
             return item;
         },
         State::Full, [](const PVTItemPtr& item) { item->ReleaseImg(); }, State::Full, false, 4},
        {"asked for again: read again behind the queue", [&] { return Released("j.jpg"); }, State::Released,
         [&](const PVTItemPtr& item) {
             // Held before the ask; otherwise the read could finish before the checks and
             // Reloading would be missed.
             gate = HoldQueue(item);
             EXPECT_EQ(item->Picture(), nullptr);
         },
         State::Reloading, true, 0},
        {"read again: a smaller stack", [&] { return Released("k.jpg"); }, State::Released,
         [](const PVTItemPtr& item) {
             EXPECT_EQ(item->Picture(), nullptr);
             Drain(item);
         },
         State::Full, false, 6},
        {"the picture the source kept becomes the stack at once",
         [&] {
             auto item = Released("l.jpg");
             // Leaves the source holding a decoded picture, so after the second release the main
             // thread gets it straight away, where the row above gets null first.
             EXPECT_TRUE(PictureOnWorker(item));  // decoded by the source this time
             item->ReleaseImg();
             return item;
         },
         State::Released, [](const PVTItemPtr& item) { EXPECT_TRUE(item->Picture()); }, State::Full, false, 6},
        {"read again, and the file is damaged meanwhile",
         [&] {
             auto item = Released("m.jpg");
             // The item is already Released, so the damage touches only the next read. When that
             // fails, the state falls back to Released and does not stay at Reloading.
             Truncate(QStringLiteral("m.jpg"));
             return item;
         },
         State::Released,
         [](const PVTItemPtr& item) {
             EXPECT_EQ(item->Picture(), nullptr);
             Drain(item);
         },
         State::Released, false, 0},
        {"a prefetch leaves the state; the source's decode counts as loading", [&] { return Released("n.jpg"); },
         State::Released,
         [&](const PVTItemPtr& item) {
             gate = HoldQueue(item);
             item->Prefetch();
         },
         State::Released, true, 0},
        {"a prefetch that ended keeps its picture aside", [&] { return Released("o.jpg"); }, State::Released,
         [](const PVTItemPtr& item) {
             item->Prefetch();
             Drain(item);
         },
         State::Released, false, 0},
        {"a cancelled prefetch", [&] { return Released("p.jpg"); }, State::Released,
         [&](const PVTItemPtr& item) {
             gate = HoldQueue(item);
             item->Prefetch();
             // The gate is still shut when the checks run, so loading turns false through the
             // cancel itself and not because the decode ended.
             item->CancelPrefetch();
         },
         State::Released, false, 0},
        {"a cancel does not stop a picture asked for in earnest", [&] { return Released("q.jpg"); }, State::Released,
         [&](const PVTItemPtr& item) {
             gate = HoldQueue(item);
             EXPECT_EQ(item->Picture(), nullptr);
             item->CancelPrefetch();
         },
         State::Reloading, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PVTItemPtr item = row.make();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->State(), row.before) << NameOf(item->State());
        row.event(item);
        EXPECT_EQ(item->State(), row.after) << NameOf(item->State());
        // Kept as a column of its own because the state does not settle it: a Released item counts
        // as loading while its prefetch waits.
        EXPECT_EQ(item->IsPictureLoading(), row.loading);
        // Loading counts as locked; so does a free stack never.
        EXPECT_EQ(item->IsPictureLocked(), row.loading);
        // Initted does not mean a picture is at hand: a Released item and one whose full decode
        // failed both count.
        EXPECT_EQ(item->IsItemInitted(), row.after != State::Empty);
        const StackablePicturePtr stack = item->PictureStack();
        EXPECT_EQ(stack != nullptr, row.after == State::Full) << "a stack exactly while Full";
        EXPECT_EQ(stack ? stack->SlotCount() : 0, row.stackStates);
        if (gate) {
            // Opened after the last check and before the drain, which could not empty a held
            // queue. The reset keeps the next row from opening this gate again.
            gate->Open();
            gate.reset();
        }
        // Lets work still queued finish while the item and its file exist, before the next row
        // starts.
        Drain(item);
    }
}

}  // namespace
