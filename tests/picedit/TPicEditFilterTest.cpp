// The filter step: its defaults, archive and copies, its cancel before and during a run, its
// settings request through the custom filter window, and two steps of one Filter menu member run
// side by side (one cancelled, the other whole), which share no progress or stop request.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

#include "PicEditSettingsSandbox.h"
#include "PictureFilterSupport.h"
#include "commands/Menu.h"
#include "framework/Hook.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/PictureFilterMenu.h"
#include "picedit/TPicEditFilter.h"
#include "picedit/WinFilterCustom.h"
#include "settings/DictionaryServices.h"
#include "support/ScopedReset.h"

namespace {

using namespace FilterTestSupport;

class TPicEditFilterTest : public ::testing::Test, public PicEditSettingsSandbox {
protected:
    TPicEditFilterTest() { PicEditClasses::RegisterArchiveClasses(); }

    static PicturePtr RunOn(TPicEditFilter& step, const PicturePtr& picture) {
        return step.Run(Variant(std::static_pointer_cast<Object>(picture))).ObjectAs<Picture>();
    }

private:
    ScopedReset<&Menu::ResetForTesting> m_freshMenus;
};

TEST_F(TPicEditFilterTest, AStepWithoutAFilterHoldsTheIdentityAndChangesNothing) {
    TPicEditFilter step;
    EXPECT_EQ(step.TaskName(), QStringLiteral("フィルタの適用"));
    ASSERT_TRUE(step.Filter());
    EXPECT_EQ(step.Filter()->Archive(), QStringLiteral("3,0,0,0,0,0,1,0,0,0,0,0,0.000,"));
    EXPECT_EQ(step.GetProgress(), 0);
    const PicturePtr picture = Noise(30, 20, 1);
    const QImage before = picture->Image().copy();
    EXPECT_EQ(RunOn(step, picture), picture) << "changed in place and handed on";
    EXPECT_EQ(picture->Image(), before);
    EXPECT_EQ(step.ErrorCode(), 0);
    EXPECT_EQ(step.GetProgress(), 100);
    EXPECT_EQ(step.GetStates(), QStringLiteral("完了"));
}

TEST_F(TPicEditFilterTest, TheStepFiltersItsOwnCopyOfTheFilter) {
    PictureFilter filter = Filter(3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0, 0.25);
    TPicEditFilter step(nullptr, &filter);
    ASSERT_NE(step.Filter(), &filter);
    EXPECT_TRUE(step.Filter()->SameSettings(filter));
    const PicturePtr picture = Noise(40, 30, 2);
    const QImage expected = Reference(picture->Image(), filter);
    ASSERT_TRUE(RunOn(step, picture));
    EXPECT_EQ(picture->Image(), expected);

    // A picture of its own wins over the chain's.
    const PicturePtr own = Noise(12, 12, 3);
    const QImage ownExpected = Reference(own->Image(), filter);
    TPicEditFilter withOwn(own, &filter);
    const PicturePtr chain = Noise(12, 12, 4);
    const QImage chainBefore = chain->Image().copy();
    EXPECT_EQ(RunOn(withOwn, chain), own);
    EXPECT_EQ(own->Image(), ownExpected);
    EXPECT_EQ(chain->Image(), chainBefore);
}

TEST_F(TPicEditFilterTest, TheArchiveAndTheCopyKeepTheFilter) {
    PictureFilter filter = Filter(5, {1, -2, 3, -4, 5, 6, -7, 8, -9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
                                  2.5, 3, 0.25);
    auto step = std::make_shared<TPicEditFilter>(nullptr, &filter);
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(step), 2002);
    const TaskPtr copied = step->Copy();
    const auto copy = std::dynamic_pointer_cast<TPicEditFilter>(copied);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->Filter());
    EXPECT_NE(copy->Filter(), step->Filter());
    EXPECT_EQ(copy->Filter()->Archive(), filter.Archive());
    EXPECT_TRUE(copy->Filter()->SameSettings(filter));
    EXPECT_EQ(copy->Archive(), step->Archive());

    // Restores: only from its own marker; a text without a filter changes nothing when run; no
    // "ParamFilter" keeps the identity.
    const struct {
        const char* what;
        QStringList keys;
        QString text;
        QString archived;
    } cases[] = {
        {"own", {"Class:TPicEditFilter", "ParamFilter"}, filter.Archive(), filter.Archive()},
        {"other marker", {"Class:TPicEditTurn", "ParamFilter"}, filter.Archive(), "3,0,0,0,0,0,1,0,0,0,0,0,0.000,"},
        {"no filter key", {"Class:TPicEditFilter"}, QString(), "3,0,0,0,0,0,1,0,0,0,0,0,0.000,"},
        {"damaged", {"Class:TPicEditFilter", "ParamFilter"}, "3,9,1,1", "0,0,0,0.000,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DictionaryPtr dict = NewDictionary();
        dict->SetValue(Variant(c.keys[0]), Variant(true));
        if (c.keys.size() > 1) dict->SetValue(Variant(c.keys[1]), Variant(c.text));
        TPicEditFilter restored;
        restored.InitWithArchive(DictionaryServices::Dictionary_Description(dict));
        ASSERT_TRUE(restored.Filter());
        EXPECT_EQ(restored.Filter()->Archive(), c.archived);
        const PicturePtr picture = Noise(9, 9, 5);
        const QImage before = picture->Image().copy();
        if (restored.Filter()->FilterSize() == 0) {
            EXPECT_TRUE(RunOn(restored, picture));
            EXPECT_EQ(picture->Image(), before);
        }
    }
}

TEST_F(TPicEditFilterTest, NoPictureAndACancelWhileQueuedGiveNoResult) {
    TPicEditFilter none;
    EXPECT_FALSE(RunOn(none, nullptr));
    EXPECT_EQ(none.ErrorCode(), 4);

    PictureFilter blur = Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9);
    TPicEditFilter queued(nullptr, &blur);
    queued.ReqCancel();
    const PicturePtr picture = Noise(20, 20, 6);
    const QImage before = picture->Image().copy();
    EXPECT_FALSE(RunOn(queued, picture));
    EXPECT_EQ(picture->Image(), before);
    EXPECT_EQ(queued.ErrorCode(), 2);
}

TEST_F(TPicEditFilterTest, AFilterThatMakesNoResultFailsTheStep) {
    // A kernel that cannot make its result picture (here: the picture is a mask, which the filter
    // does not work on) fails the step instead of handing the picture on as done.
    PictureFilter blur = Filter(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9);
    TPicEditFilter step(nullptr, &blur);
    const PicturePtr owner = Noise(20, 20, 7);
    const PicturePtr mask = owner->Mask(true);
    ASSERT_TRUE(mask && mask->IsMask());
    const QImage before = mask->Image().copy();
    EXPECT_FALSE(RunOn(step, mask));
    EXPECT_EQ(step.ErrorCode(), 5);
    EXPECT_NE(step.GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(mask->Image(), before);
}

// The step's settings request: the custom filter window's answer after Apply becomes the step's
// filter and its preview the step's; after Cancel the step keeps its filter.
TEST_F(TPicEditFilterTest, TheSettingsComeFromTheCustomFilterWindow) {
    const PicturePtr picture = Noise(200, 150, 7);
    for (bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        TPicEditFilter step;
        {
            ScopedHook<&WinFilterCustom::SetModalRunnerForTesting> runner([apply](WinFilterCustom& window) {
                window.EFCell(11)->setText(QStringLiteral("-1"));
                window.EFCell(13)->setText(QStringLiteral("2"));
                (apply ? window.PushButton1() : window.PushButton2())->click();
            });
            EXPECT_EQ(step.OpenSettingWindow(picture), apply);
        }
        ASSERT_TRUE(step.Filter());
        EXPECT_EQ(step.Filter()->Archive(), apply ? QStringLiteral("3,2,0,0,0,-1,1,2,0,0,0,0,0.000,")
                                                  : QStringLiteral("3,0,0,0,0,0,1,0,0,0,0,0,0.000,"));
        EXPECT_EQ(bool(step.GetPreviewOfResult()), apply);
    }
    TPicEditFilter step;
    EXPECT_FALSE(step.OpenSettingWindow(nullptr));
}

// Two steps made from one Filter menu member run at once on two threads; one is cancelled while
// it runs and gives nothing (its picture untouched), the other finishes whole. Each works on its
// own filter, so the cancel reaches only its own.
TEST_F(TPicEditFilterTest, TwoStepsOfOneMenuMemberRunSideBySide) {
    const FolderItem file = MakeFile(QStringLiteral("filters/blur.txt"),
                                     "5,25,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0.000,");
    auto* member = new class MPicFilterItem();
    member->SetFolderItem(file);
    ASSERT_TRUE(member->GetFilter());
    PicEditStandardSteps factory;
    const auto kept = std::dynamic_pointer_cast<TPicEditFilter>(factory.MakeFilter(member));
    const auto cancelled = std::dynamic_pointer_cast<TPicEditFilter>(factory.MakeFilter(member));
    ASSERT_TRUE(kept && cancelled);
    EXPECT_NE(kept->Filter(), cancelled->Filter());
    EXPECT_NE(kept->Filter(), member->GetFilter().get());

    const PicturePtr keptPicture = Noise(1200, 900, 8);
    const PicturePtr cancelledPicture = keptPicture->Clone();
    const QImage before = keptPicture->Image().copy();
    PictureFilter expectedFilter = *member->GetFilter();
    PicturePtr expected = keptPicture->Clone();
    ASSERT_TRUE(expectedFilter.AcceptFilterToPicture(*expected));

    PicturePtr keptResult, cancelledResult;
    std::thread first([&] { keptResult = RunOn(*kept, keptPicture); });
    std::thread second([&] { cancelledResult = RunOn(*cancelled, cancelledPicture); });
    // Cancelled once its rows are under way (or at once, should they all be done already).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cancelled->GetProgress() == 0 && !cancelled->IsFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    cancelled->ReqCancel();
    first.join();
    second.join();

    EXPECT_FALSE(cancelledResult);
    EXPECT_EQ(cancelled->ErrorCode(), 2);
    ASSERT_EQ(keptResult, keptPicture);
    EXPECT_EQ(keptResult->Image(), expected->Image()) << "the other run went whole";
    EXPECT_EQ(kept->ErrorCode(), 0);
    EXPECT_EQ(kept->GetProgress(), 100);
    if (cancelledPicture->Image() != before) ADD_FAILURE() << "a stopped run changed its picture";
    EXPECT_FALSE(member->GetFilter()->ShouldStop.load()) << "the member's own filter is never asked to stop";
}

}  // namespace
