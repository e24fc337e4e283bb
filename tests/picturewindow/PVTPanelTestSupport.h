#pragma once
// A picture tab strip under test: a plain window around a PVTPanel (626 x 36, as the picture
// window lays it out), the registry and preferences reset, a fake clock for the slides, and the
// strip's Changed reports recorded.
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "PVTTestFiles.h"
#include "framework/Clock.h"
#include "model/ProjectPictures.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPanelTimers.h"
#include "picturewindow/PVTPref.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "support/ScopedReset.h"

// The strip's window: closing it closes the strip, as the picture window does.
class StripTestWindow : public PVTWindow {
public:
    void ShowWindow() override {}
    bool CloseWindow() override {
        ++CloseAsked;
        if (panel) panel->Event_Close();
        return true;
    }
    void SetWindowTitle(const QString& title) override { m_title = title; }
    QString WindowTitle() const override { return m_title; }
    PVTStrip* Strip() override { return panel; }

    PVTPanel* panel = nullptr;
    int CloseAsked = 0;

private:
    QString m_title;
};

// Opens GetIndexByX to the tests.
class TestPanel : public PVTPanel {
public:
    using PVTPanel::GetIndexByX;
    using PVTPanel::PVTPanel;
};

// One strip with its window and its Changed reports.
struct StripUnderTest {
    explicit StripUnderTest(int width = 626) : panel(std::make_unique<TestPanel>(nullptr, &window)) {
        window.panel = panel.get();
        panel->resize(width, PVTTabDrawer::kTabHeightLarge);
        QObject::connect(panel.get(), &PVTPanel::Changed, [this](const PVTItemPtr& item) { changed.push_back(item); });
    }
    ~StripUnderTest() {
        if (panel) panel->Event_Close();
    }
    StripTestWindow window;
    std::unique_ptr<TestPanel> panel;
    std::vector<PVTItemPtr> changed;
};

class PVTPanelTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        CPicMng::InitCPicMngAt(box.Root());
        ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
        PVTDB::InitPVTDB();
    }
    void TearDown() override {
        PVTDB::ReleasePVTDB();
        CPicMng::InitCPicMngAt(FolderItem());
    }

    // A registered item made from a picture alone (named "名称未設定").
    static PVTItemPtr NewItem(QColor colour = Qt::red) {
        return PVTDB::NewPVTItem(FolderItem(), MakePicture(8, 6, colour));
    }
    // Adds n new tabs to the strip.
    static std::vector<PVTItemPtr> AddTabs(PVTPanel& panel, int n) {
        std::vector<PVTItemPtr> items;
        for (int i = 0; i < n; ++i) {
            items.push_back(NewItem(QColor::fromHsv(i * 30 % 360, 200, 200)));
            panel.AddItem(items.back());
        }
        return items;
    }
    // Runs the strip's slide to its end on the fake clock.
    void Settle(PVTPanel& panel) {
        panel.TabAnimator()->Event_Action();
        clock.Advance(1'000'000);
        panel.TabAnimator()->Event_Action();
    }
    static std::vector<int32_t> Lefts(const PVTPanel& panel) {
        std::vector<int32_t> lefts;
        for (int32_t i = 0; i < panel.Count(); ++i) lefts.push_back(panel.GetItemLeft(i));
        return lefts;
    }

    Sandbox box;
    ScopedFakeClock clock;
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};
