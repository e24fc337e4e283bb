// The tool bar's slide animation, driven by a fake clock and direct ticks.
#include <gtest/gtest.h>

#include "framework/Clock.h"
#include "style/ToolBarAnimater.h"
#include "style/ToolBarView.h"
#include "ToolBarFixture.h"

namespace {

// Three 60-wide items a, b, c at Left 0, 64, 128 on a registered view.
class ToolBarAnimaterTest : public ::testing::Test, public ToolBarSandbox {
protected:
    // The widths are set before OrderItems because it derives each Left from the widths before it:
    // 60 plus a gap of 4 gives 0, 64 and 128. The store is attached to the view last, and the
    // three items are held as shared pointers so that a test can still read one after the store
    // has dropped it.
    void SetUp() override {
        m_view.resize(573, 58);
        m_store = NewStore();
        for (const char* name : {"a", "b", "c"}) m_store->CreateItem(Target(QString::fromLatin1(name)));
        ASSERT_EQ(m_store->Count(), 3);
        for (const ToolBarItemPtr& item : m_store->Items()) item->Width = 60;
        m_store->OrderItems();
        m_view.SetTargetDB(m_store);
        m_a = m_store->Items()[0];
        m_b = m_store->Items()[1];
        m_c = m_store->Items()[2];
    }
    // Moves the clock to that many milliseconds after the animation started and ticks.
    void TickAt(ToolBarAnimater* animater, double ms) {
        // The clock counts microseconds, so 90 ms becomes 5,090,000. The time is absolute from
        // m_start, not added to the previous tick.
        m_clock.Set(m_start + int64_t(ms * 1000));
        animater->Event_Action();
    }

    // Declared before the view and the store, so it is destroyed after them.
    ScopedFakeClock m_clock{5'000'000};
    // Has to equal the clock's reading when the animation under test starts, or the progress
    // computed from TickAt would be off.
    int64_t m_start = 5'000'000;
    ToolBarView m_view;
    std::shared_ptr<ToolBarDB> m_store;
    ToolBarItemPtr m_a, m_b, m_c;
};

TEST_F(ToolBarAnimaterTest, ItemSlidesLinearlyAndLandsExactlyOnTheLastTick) {
    m_store->MoveItemBefore(m_a.get(), nullptr);  // b c a: a goes from 0 to 128
    m_store->UpdateWithAnimation(&m_view);
    ToolBarAnimater* animater = m_store->Animater();
    ASSERT_TRUE(animater);
    EXPECT_TRUE(animater->IsRunning());
    EXPECT_FALSE(m_store->ShouldOrderAuto);
    EXPECT_EQ(m_a->Left, 128) << "the layout stands until the first tick";

    // A run lasts 200 ms, so 90 ms is 0.45 of the way. Item a has covered 128 x 0.45 = 57.6, and
    // the fraction is cut off, not rounded.
    TickAt(animater, 90);
    EXPECT_FLOAT_EQ(animater->LastProgress(), 0.45f);
    EXPECT_EQ(m_a->Left, 57) << "57.6, truncated";
    EXPECT_EQ(m_b->Left, 35) << "64 x 0.55";
    EXPECT_EQ(m_c->Left, 99) << "128 x 0.55 + 64 x 0.45";
    EXPECT_TRUE(m_view.BackImg()) << "each tick repaints the view";
    EXPECT_TRUE(animater->IsRunning());

    TickAt(animater, 180);
    EXPECT_LT(m_a->Left, 128);
    // 210 ms lies past the end, yet the items stand exactly on their final places: progress does
    // not overshoot, and this tick also closes the run and gives automatic layout back.
    TickAt(animater, 210);
    EXPECT_EQ(m_a->Left, 128);
    EXPECT_EQ(m_b->Left, 0);
    EXPECT_EQ(m_c->Left, 64);
    EXPECT_FALSE(animater->IsRunning());
    EXPECT_TRUE(m_store->ShouldOrderAuto);

    // Closed: a later tick moves nothing, a second Close changes nothing.
    m_a->Left = 3;
    TickAt(animater, 240);
    EXPECT_EQ(m_a->Left, 3);
    animater->Close();
    EXPECT_TRUE(m_store->ShouldOrderAuto);
}

TEST_F(ToolBarAnimaterTest, SecondRearrangementContinuesFromWhereTheItemsStand) {
    m_store->MoveItemBefore(m_a.get(), nullptr);  // b c a
    m_store->UpdateWithAnimation(&m_view);
    ToolBarAnimater* first = m_store->Animater();
    TickAt(first, 90);
    ASSERT_EQ(m_a->Left, 57);
    ASSERT_EQ(m_b->Left, 35);

    m_store->MoveItemAfter(m_a.get(), nullptr);  // a b c again
    // The second run starts at 5,090,000, so the origin moves there before UpdateWithAnimation.
    // With the old origin, TickAt 90 would put the clock at the second run's start, with no
    // progress.
    m_start = m_clock.Microseconds();
    m_store->UpdateWithAnimation(&m_view);
    ToolBarAnimater* second = m_store->Animater();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsRunning());
    EXPECT_FALSE(m_store->ShouldOrderAuto);
    TickAt(second, 90);
    // 57 x 0.55 = 31.35 gives 31; b is 35 x 0.55 + 64 x 0.45 = 48.05, giving 48.
    EXPECT_EQ(m_a->Left, 31) << "from 57 toward 0, no jump back to 128";
    EXPECT_EQ(m_b->Left, 48) << "from 35 toward 64";
    TickAt(second, 300);
    EXPECT_EQ(m_a->Left, 0);
    EXPECT_EQ(m_b->Left, 64);
    EXPECT_TRUE(m_store->ShouldOrderAuto);
}

TEST_F(ToolBarAnimaterTest, RemovedItemStopsMovingAndAnAddedOneIsNotMoved) {
    m_store->MoveItemBefore(m_a.get(), nullptr);  // b c a
    m_store->UpdateWithAnimation(&m_view);
    ToolBarAnimater* animater = m_store->Animater();
    TickAt(animater, 90);
    ASSERT_EQ(m_a->Left, 57);
    // The removal happens in mid-run. m_a keeps the object alive, so its Left can show that later
    // ticks leave it at 57.
    m_store->RemoveItem(m_a.get());
    m_store->CreateItem(Target(QStringLiteral("d")));
    const ToolBarItemPtr d = m_store->Items().back();
    // An arbitrary place far from the layout, so that any move of d by the animation would show.
    d->Left = 500;
    TickAt(animater, 150);
    EXPECT_EQ(m_a->Left, 57);
    EXPECT_EQ(d->Left, 500);
    EXPECT_EQ(m_b->Left, 16) << "64 x 0.25";
    TickAt(animater, 200);
    EXPECT_EQ(m_b->Left, 0);
    EXPECT_EQ(d->Left, 500) << "laid out only when automatic layout is back";
    m_store->Update(&m_view);
    EXPECT_EQ(d->Left, 128);
}

TEST_F(ToolBarAnimaterTest, RunWithSomethingMissingStartsNothing) {
    {
        ToolBarAnimater animater(m_store.get());
        animater.SetStart();
        animater.SetFinish();
        animater.Run(nullptr);
        EXPECT_FALSE(animater.IsRunning());
        EXPECT_TRUE(m_store->ShouldOrderAuto);
    }
    {
        ToolBarAnimater animater(m_store.get());
        // Without recorded start and finish places Run leaves the animater stopped, so the direct
        // tick below must not touch Left either.
        animater.Run(&m_view);  // before SetStart and SetFinish
        EXPECT_FALSE(animater.IsRunning());
        EXPECT_TRUE(m_store->ShouldOrderAuto);
        m_a->Left = 7;
        animater.Event_Action();
        EXPECT_EQ(m_a->Left, 7);
    }
    {
        ToolBarAnimater animater(nullptr);
        animater.SetStart();
        animater.SetFinish();
        animater.Run(&m_view);
        EXPECT_FALSE(animater.IsRunning());
    }
    // The view's Arrange is the same road; without a store it does nothing.
    ToolBarView bare;
    bare.Arrange();
    m_view.Arrange();
    ASSERT_TRUE(m_store->Animater());
    EXPECT_TRUE(m_store->Animater()->IsRunning());
}

}  // namespace
