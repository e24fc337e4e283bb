// The undo stack: its states and index through edits, undos and redos, the lock key, and the
// states moved to the disk cache and read back.
#include <QColor>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#include "framework/Hook.h"
#include "framework/Picture.h"
#include "picturewindow/StackablePicture.h"
#include "support/LogRows.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "tasks/CPicture.h"

namespace {

PicturePtr Solid(QRgb colour, int w = 8, int h = 6) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(colour);
    return p;
}

QRgb ColourOf(const PicturePtr& p) { return p ? p->Image().pixel(0, 0) | 0xff000000u : 0u; }

constexpr QRgb kA = 0xffaa0000u, kB = 0xff00bb00u, kC = 0xff0000ccu, kD = 0xffdddd00u, kE = 0xff00eeeeu;

class StackablePictureTest : public ::testing::Test {
protected:
    void SetUp() override { CPicMng::InitCPicMngAt(m_sandbox.Root()); }
    void TearDown() override { CPicMng::InitCPicMngAt(FolderItem()); }
    // Whatever a test installs goes when it ends.
    ScopedHook<&StackablePicture::SetRandomSource> m_randomSource;
    Sandbox m_sandbox;
};

// One edit as the put-back step makes it: save, then change.
void Edit(StackablePicture& s, QRgb colour, int32_t key = 0) {
    s.Save(key);
    s.ChangePicture(key, Solid(colour));
}

struct Step {
    const char* what;
    QRgb edit;  // 0: an undo (or redo when redo is set)
    bool redo;
    QRgb current;
    int32_t index;
    bool enableUndo;
    bool enableRedo;
};

TEST_F(StackablePictureTest, ThreeUndoStepsKeepFourStatesAndDropTheOldest) {
    StackablePicture s(Solid(kA), 3);
    EXPECT_EQ(s.SlotCount(), 4);
    EXPECT_FALSE(s.EnableUndo());
    EXPECT_FALSE(s.EnableRedo());
    const std::vector<Step> steps = {
        {"edit B", kB, false, kB, 1, true, false},
        {"edit C", kC, false, kC, 2, true, false},
        {"edit D", kD, false, kD, 3, true, false},
        {"edit E drops A", kE, false, kE, 3, true, false},
        {"undo to D", 0, false, kD, 2, true, true},
        {"undo to C", 0, false, kC, 1, true, true},
        {"undo to B, not A", 0, false, kB, 0, false, true},
        {"undo at the bottom", 0, false, kB, 0, false, true},
        {"redo to C", 0, true, kC, 1, true, true},
        {"redo to D", 0, true, kD, 2, true, true},
        {"redo to E", 0, true, kE, 3, true, false},
        {"redo at the top", 0, true, kE, 3, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.edit)
            Edit(s, step.edit);
        else if (step.redo)
            s.Redo();
        else
            s.Undo();
        EXPECT_EQ(ColourOf(s.Picture()), step.current);
        EXPECT_EQ(s.CurrentIndex(), step.index);
        EXPECT_EQ(s.EnableUndo(), step.enableUndo);
        EXPECT_EQ(s.EnableRedo(), step.enableRedo);
        EXPECT_EQ(s.Width(), 8);
        EXPECT_EQ(s.Height(), 6);
    }
}

TEST_F(StackablePictureTest, AnEditAfterUndoLeavesNoRedoIntoTheAbandonedLine) {
    StackablePicture s(Solid(kA), 3);
    Edit(s, kB);
    Edit(s, kC);
    Edit(s, kD);
    s.Undo();
    s.Undo();  // at B; C and D ahead
    Edit(s, kE);  // a new line: A, B, E
    EXPECT_EQ(ColourOf(s.Picture()), kE);
    EXPECT_EQ(s.CurrentIndex(), 2);
    EXPECT_FALSE(s.EnableRedo());
    EXPECT_FALSE(s.HasStateAt(3));
    s.Redo();
    EXPECT_EQ(ColourOf(s.Picture()), kE);
    s.Undo();
    EXPECT_EQ(ColourOf(s.Picture()), kB);
}

// The state the file holds stays marked while it is in the history, wherever the history moves
// it; it goes with a state pushed out, replaced or abandoned.
TEST_F(StackablePictureTest, TheStateTheFileHoldsStaysMarkedWhileItIsInTheHistory) {
    StackablePicture s(Solid(kA), 2);
    EXPECT_FALSE(s.IsAtClean()) << "nothing marked yet";
    s.MarkClean();
    EXPECT_TRUE(s.IsAtClean());
    Edit(s, kB);
    EXPECT_FALSE(s.IsAtClean());
    s.Undo();
    EXPECT_TRUE(s.IsAtClean()) << "back at A";
    s.Redo();
    Edit(s, kC);  // A, B, C: the stack is full
    Edit(s, kD);  // A goes out: B, C, D
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(s.IsAtClean()) << "A is no longer in the history, at " << s.CurrentIndex();
        s.Undo();
    }

    // Marked in the middle, then pushed down by edits on top of it.
    s.Redo();  // at C
    s.MarkClean();
    Edit(s, kE);  // B, C, E
    s.Undo();
    EXPECT_EQ(ColourOf(s.Picture()), kC);
    EXPECT_TRUE(s.IsAtClean());
    s.Redo();
    Edit(s, kA);  // C, E, A: C moved down and is still marked
    s.Undo();
    s.Undo();
    EXPECT_EQ(ColourOf(s.Picture()), kC);
    EXPECT_TRUE(s.IsAtClean());

    // Replaced in place: the mark goes.
    s.ChangePicture(Solid(kB));
    EXPECT_FALSE(s.IsAtClean());
    s.MarkClean();
    s.Redo();
    s.Undo();
    EXPECT_TRUE(s.IsAtClean());
    s.Redo();
    s.Redo();
    s.Undo();
    s.Undo();  // at the marked state; edits above it
    Edit(s, kD);
    s.Undo();
    EXPECT_TRUE(s.IsAtClean()) << "the marked state is below the new line";

    // Marked above the current state, then left behind by a new line of edits: the mark goes.
    s.Redo();  // at D
    s.MarkClean();
    s.Undo();
    Edit(s, kE);  // B, E: D abandoned
    EXPECT_FALSE(s.IsAtClean());
    s.Undo();
    EXPECT_FALSE(s.IsAtClean());
}

TEST_F(StackablePictureTest, SaveOpensAStateShowingThePictureUntilItIsChanged) {
    StackablePicture s(Solid(kA), 2);
    s.Save();
    EXPECT_EQ(s.CurrentIndex(), 1);
    EXPECT_EQ(ColourOf(s.Picture()), kA);
    EXPECT_NE(s.StateIDAt(0), s.StateIDAt(1));
    s.ChangePicture(nullptr);  // ignored
    EXPECT_EQ(ColourOf(s.Picture()), kA);
}

TEST_F(StackablePictureTest, KeyRules) {
    LogRows log;
    StackablePicture s(Solid(kA), 3);
    const int32_t key = s.Lock();
    EXPECT_GE(key, 1);
    EXPECT_LE(key, 10000);
    EXPECT_TRUE(s.IsLocked());
    const QString sender = QStringLiteral("StackablePicture");
    EXPECT_EQ(log.Rows(sender), QStringList{QStringLiteral("ロックします：") + QString::number(key)});
    log.Clear();

    // A second lock gets nothing and names the key that is out; that key stays valid.
    EXPECT_EQ(s.Lock(), 0);
    EXPECT_EQ(log.Rows(sender), QStringList{QStringLiteral("ロック失敗（既にロックされています）：") + QString::number(key)});
    log.Clear();

    // Keyless calls are refused and logged, even with nothing to undo; the readers still answer.
    s.Undo();
    s.Redo();
    s.Save();
    s.ChangePicture(Solid(kB));
    EXPECT_EQ(log.Rows(sender).count(QStringLiteral("このリソースは現在ロックされています")), 4);
    EXPECT_EQ(s.CurrentIndex(), 0);
    EXPECT_EQ(ColourOf(s.Picture()), kA);
    EXPECT_FALSE(s.EnableUndo());
    EXPECT_FALSE(s.EnableRedo());
    EXPECT_EQ(s.Width(), 8);
    log.Clear();

    // A wrong key neither unlocks nor logs.
    s.UnLock(key == 1 ? 2 : key - 1);
    s.UnLock(0);
    EXPECT_TRUE(s.IsLocked());
    EXPECT_TRUE(log.Rows(sender).isEmpty());

    // The holder's key works while the stack is locked.
    Edit(s, kB, key);
    EXPECT_EQ(s.CurrentIndex(), 1);
    EXPECT_EQ(ColourOf(s.Picture()), kB);
    s.Undo();
    EXPECT_EQ(s.CurrentIndex(), 1);

    s.UnLock(key);
    EXPECT_FALSE(s.IsLocked());
    EXPECT_EQ(log.Rows(sender).last(), QStringLiteral("ロック解除：") + QString::number(key));
    s.Undo();
    EXPECT_EQ(ColourOf(s.Picture()), kA);
    // Unlocking a free stack with 0 is accepted and logged; the stack stays free.
    log.Clear();
    s.UnLock(0);
    EXPECT_EQ(log.Rows(sender), QStringList{QStringLiteral("ロック解除：0")});
    EXPECT_FALSE(s.IsLocked());
}

TEST_F(StackablePictureTest, KeysRunFromOneToTenThousandAndAreNeverZero) {
    struct Case {
        double random;
        int32_t key;
    };
    const std::vector<Case> cases = {{0.0, 1}, {0.00005, 1}, {0.0001, 2}, {0.5, 5001}, {0.99999, 10000}, {1.0, 10000}};
    StackablePicture s(Solid(kA), 1);
    for (const Case& c : cases) {
        StackablePicture::SetRandomSource([r = c.random] { return r; });
        const int32_t key = s.Lock();
        EXPECT_EQ(key, c.key) << c.random;
        s.UnLock(key);
    }
    StackablePicture::SetRandomSource({});
    for (int i = 0; i < 2000; ++i) {
        const int32_t key = s.Lock();
        ASSERT_GE(key, 1);
        ASSERT_LE(key, 10000);
        s.UnLock(key);
    }
}

TEST_F(StackablePictureTest, StatesMovedOffStayInMemoryWhileTheBudgetHasRoom) {
    StackablePicture s(Solid(kA), 3);
    const int32_t idA = s.StateIDAt(0);
    Edit(s, kB);
    // Marked, not written: an undo finds it at once.
    EXPECT_TRUE(CPicMng::CacheFilePath(idA).isEmpty());
    s.Undo();
    EXPECT_EQ(ColourOf(s.Picture()), kA);
    EXPECT_EQ(CPicMng::CountOnDisk(), 0);
}

TEST_F(StackablePictureTest, StatesWrittenOutUnderMemoryPressureComeBackWhole) {
    CPicMng::SetMaxMemSizeByte(CPicMng::kLeastMaxMemSize);  // 8 MiB; each state below is 3 MiB
    const int w = 1024, h = 768;
    StackablePicture s(Solid(kA, w, h), 3);
    s.Save();
    s.ChangePicture(Solid(kB, w, h));
    s.Save();
    s.ChangePicture(Solid(kC, w, h));
    s.Release();  // the tab is left
    s.Save();
    s.ChangePicture(Solid(kD, w, h));
    EXPECT_GT(CPicMng::CountOnDisk(), 0);
    const std::vector<QRgb> back = {kC, kB, kA};
    for (QRgb colour : back) {
        s.Undo();
        const PicturePtr p = s.Picture();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Width(), w);
        EXPECT_EQ(ColourOf(p), colour);
        EXPECT_EQ(p->Image().pixel(w - 1, h - 1) | 0xff000000u, colour);
    }
    for (int i = 0; i < 3; ++i) s.Redo();
    EXPECT_EQ(ColourOf(s.Picture()), kD);
}

}  // namespace
