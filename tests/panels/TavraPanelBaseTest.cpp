// The panel base: neutral answers before the window sets anything, an empty folder with one error
// row per request, the two folder hooks around the store (also for the same folder again), the
// visited-folder history for existing folders only, keys handed to the subclass by both roads,
// and the interface reaching the subclass's overrides.
#include "panels/TavraPanelBase.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/LogRows.h"
#include "support/Sandbox.h"
#include "commands/HistorySearchService.h"

namespace {

const QString kPanelBaseSender = QStringLiteral("TvFVP");

// Records the hooks in order, with the folder held at each of them.
class RecordingPanel : public TavraPanelBase {
public:
    struct Hook {
        QString name;
        TavraFolderPtr held;
    };
    std::vector<Hook> hooks;
    std::vector<QString> keys;
    bool keyAnswer = false;

    using TavraPanelBase::HeldFolder;
    int32_t GetXCount() override { return 7; }

protected:
    void Event_FolderReleased() override { hooks.push_back({QStringLiteral("released"), HeldFolder()}); }
    void Event_FolderChanged() override { hooks.push_back({QStringLiteral("changed"), HeldFolder()}); }
    void Event_RequestRedraw() override { hooks.push_back({QStringLiteral("redraw"), HeldFolder()}); }
    bool Event_PostKey(const QString& key) override {
        keys.push_back(key);
        return keyAnswer;
    }
};

// A fresh history (the plain one, in memory) while it lives.
class HistoryReset {
public:
    HistoryReset() : m_scope(std::make_shared<HistorySearchService>()) {}

private:
    HistorySearchService::Scoped m_scope;
};

TEST(TavraPanelBase, NewPanelAnswersNeutrallyAndLogsEachFolderRequest) {
    LogRows log;
    TavraPanelBase panel;
    EXPECT_EQ(panel.GetImgSize(), 0);
    EXPECT_EQ(panel.GetXCount(), 0);
    EXPECT_EQ(panel.GetYCount(), 0);
    EXPECT_EQ(panel.Count(), 0);
    EXPECT_EQ(panel.FirstNum(), 0);
    EXPECT_EQ(panel.ViewRange(), (Coodinates::sRange{0, 0}));
    EXPECT_FALSE(panel.PostKeyEvent(QStringLiteral("a")));
    EXPECT_EQ(panel.ViewerSelfInterface(), nullptr);
    EXPECT_EQ(panel.ViewObject(), &panel);
    // Count without a folder logs nothing; each CrFolder logs once and hands out a new folder.
    EXPECT_TRUE(log.Rows(kPanelBaseSender).isEmpty());
    const TavraFolderPtr first = panel.CrFolder();
    const TavraFolderPtr second = panel.CrFolder();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Count(), 0);
    EXPECT_EQ(log.Rows(kPanelBaseSender),
              QStringList(2, QStringLiteral("無効なフォルダ要求です（エラーは回避されます）")));
}

TEST(TavraPanelBase, SetFolderRaisesReleasedWithTheOldFolderThenChangedWithTheNew) {
    HistoryReset history;
    Sandbox box;
    box.MakeFile(QStringLiteral("a/one.txt"));
    const TavraFolderPtr a = TavraFolder::New(box.Item(QStringLiteral("a")));
    const TavraFolderPtr b = TavraFolder::New(box.MakeFolder(QStringLiteral("b")));
    RecordingPanel panel;
    panel.SetFolder(a);
    panel.SetFolder(b);
    panel.SetFolder(b);  // the same folder again still goes through both hooks
    const std::vector<std::pair<QString, TavraFolderPtr>> expected = {
        {QStringLiteral("released"), nullptr}, {QStringLiteral("changed"), a}, {QStringLiteral("released"), a},
        {QStringLiteral("changed"), b},        {QStringLiteral("released"), b}, {QStringLiteral("changed"), b}};
    ASSERT_EQ(panel.hooks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(panel.hooks[i].name, expected[i].first) << i;
        EXPECT_EQ(panel.hooks[i].held, expected[i].second) << i;
    }
    EXPECT_EQ(panel.CrFolder(), b);
    EXPECT_EQ(panel.Count(), 0);
    panel.SetFolder(a);
    EXPECT_EQ(panel.Count(), 1);
    panel.Redraw();
    EXPECT_EQ(panel.hooks.back().name, QStringLiteral("redraw"));
}

TEST(TavraPanelBase, HistoryRecordsExistingFoldersOnly) {
    HistoryReset history;
    Sandbox box;
    const TavraFolderPtr kept = TavraFolder::New(box.MakeFolder(QStringLiteral("kept")));
    const TavraFolderPtr gone = TavraFolder::New(box.MakeFolder(QStringLiteral("gone")));
    const TavraFolderPtr other = TavraFolder::New(box.MakeFolder(QStringLiteral("other")));
    ASSERT_TRUE(QDir(box.Path(QStringLiteral("gone"))).removeRecursively());
    RecordingPanel panel;
    panel.SetFolder(kept);
    panel.SetFolder(other);
    panel.SetFolder(kept);  // moves to the front without a second entry
    panel.SetFolder(gone);
    EXPECT_EQ(panel.CrFolder(), gone);  // shown all the same
    EXPECT_EQ(panel.hooks.size(), 8u);
    ASSERT_EQ(HistorySearchService::Current()->Count(), 2);
    EXPECT_EQ(HistorySearchService::Current()->GetPathAtIndex(0), box.Path(QStringLiteral("kept")));
    EXPECT_EQ(HistorySearchService::Current()->GetPathAtIndex(1), box.Path(QStringLiteral("other")));
}

TEST(TavraPanelBase, FirstNumIsStoredAsGiven) {
    RecordingPanel panel;
    for (const int32_t number : {0, -3, 1, 100000}) {
        panel.SetFirstNum(number);
        EXPECT_EQ(panel.FirstNum(), number);
    }
    EXPECT_TRUE(panel.hooks.empty());  // storing redraws nothing
}

TEST(TavraPanelBase, KeysReachTheSubclassByBothRoadsWithItsAnswer) {
    for (const bool answer : {true, false}) {
        RecordingPanel panel;
        panel.keyAnswer = answer;
        TavraPanelBaseIF& asInterface = panel;
        EXPECT_EQ(asInterface.PostKeyEvent(QStringLiteral("a")), answer);
        QTest::keyClick(&panel, Qt::Key_Up);
        QTest::keyClick(&panel, Qt::Key_Return);
        QTest::keyClick(&panel, Qt::Key_Shift);  // types nothing: not passed on
        const std::vector<QString> expected = {QStringLiteral("a"), QString(QChar(30)), QString(QChar(13))};
        EXPECT_EQ(panel.keys, expected) << answer;
    }
}

TEST(TavraPanelBase, InterfaceCallsReachTheOverrides) {
    RecordingPanel panel;
    TavraPanelBaseIF& asInterface = panel;
    EXPECT_EQ(asInterface.GetXCount(), 7);
    asInterface.Redraw();
    asInterface.SetFirstNum(8);
    EXPECT_EQ(panel.FirstNum(), 8);
    ASSERT_EQ(panel.hooks.size(), 1u);
    EXPECT_EQ(panel.hooks[0].name, QStringLiteral("redraw"));
}

}  // namespace
