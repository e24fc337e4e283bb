/*
 * Gives a test a fixture that puts the static setting modules on known values, installs a recorder
 * for the version check and builds the preferences window in either open order. Picture windows
 * made through the fixture register themselves with PVTDB, so they may live only between its
 * InitPVTDB() and ReleasePVTDB(). A test usually stores settings first, then calls Build(), then
 * compares the controls with the modules or with a snapshot. The static modules outlast a single
 * test, which is why they are reset on both sides of it.
 */
#pragma once
// The preferences window tests' surroundings: a user of the test's own (support/UserSettingsTest.h),
// every module setting the window shows back on its start value before and after each test, the
// message boxes answered and recorded, a recording version check installed in place of the real one, and
// picture windows that count their layouts. PrefsSnapshot reads every setting the window can
// reach, so a test can compare them before and after.
#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "model/TavraFolderMng.h"
#include "model/TavraPickupMng.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "prefswindow/PrefsVerCheck.h"
#include "prefswindow/WinAppPref.h"
#include "support/MessageRecorder.h"
#include "support/UserSettingsTest.h"
#include "tasks/CPicMng.h"
#include "viewers/FolderViewerMng.h"

// The version check as the window reaches it: keeps the interval and every write and check.
class RecordingVerCheck : public PrefsVerCheck {
public:
    int32_t CheckIntervalDay() override { return interval; }
    // Logs the write even if the value is unchanged. A test that assigns interval directly leaves
    // no entry, so anything in writes came through this call.
    void SetCheckIntervalDay(int32_t days) override {
        interval = days;
        writes.push_back(days);
    }
    double LastCheckDate() override { return lastCheck; }
    // Only records the request, as the pair (showCheckingUI, withUI) in that order; no check is
    // made.
    void CheckNow(bool showCheckingUI, bool withUI) override { checks.push_back({showCheckingUI, withUI}); }

    // The page's default test expects this 7 in the interval field.
    int32_t interval = 7;
    double lastCheck = 0;
    std::vector<int32_t> writes;
    std::vector<std::pair<bool, bool>> checks;
};

// A picture window with its strip, registered while it lives; counts its layouts.
class LayoutCountingWindow : public PVTWindow, public PVTStrip {
public:
    LayoutCountingWindow() { PVTDB::PVTDB_RegistPanelSelf(this); }
    // Reaches into PVTDB, so the object has to be destroyed before ReleasePVTDB() is called.
    ~LayoutCountingWindow() override { PVTDB::PVTDB_UnRegistPanelSelf(this); }
    void ShowWindow() override {}
    bool CloseWindow() override { return false; }
    void SetWindowTitle(const QString&) override {}
    QString WindowTitle() const override { return {}; }
    // One object plays both parts: the window hands itself out as its strip, and StripWindow()
    // leads back to it, so a layout asked for through the strip is counted here.
    PVTStrip* Strip() override { return this; }
    void UpdateLayout() override { ++layouts; }
    PVTWindow* StripWindow() override { return this; }
    void AddItem(const PVTItemPtr&) override {}
    void SelectAtIndex(int32_t) override {}
    int32_t SelectionIndex() const override { return -1; }
    void Redraw() override {}
    void RedrawContents() override {}

    int layouts = 0;
};

using PrefsSnapshot = std::map<QString, QString>;

// Turns each value into text so that settings of different types fit one map and two snapshots
// compare with ==. The version check is passed in because its interval belongs to an object, not
// to a static module. A setting newly reached by the window needs a line here, or an unwanted
// write to it goes unnoticed.
inline PrefsSnapshot TakePrefsSnapshot(PrefsVerCheck& verCheck) {
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // Takes 64 bits because the memory size is a byte count; the smaller numbers widen without
    // loss.
    auto n = [](qint64 v) { return QString::number(v); };
    return {
        {"FolderViewerMng.HomeFolder", FolderViewerMng::ViewerMng_HomeFolder().AbsolutePath()},
        {"FolderViewerMng.ShouldCreatePreviewResource", b(FolderViewerMng::ShouldCreatePreviewResource())},
        {"FolderViewerMng.ShouldLoadPDF", b(FolderViewerMng::ShouldLoadPDF())},
        {"FolderViewerMng.ShouldLoadPreviewFromDataFork", b(FolderViewerMng::ShouldLoadPreviewFromDataFork())},
        {"FolderViewerMng.ShouldSaveViewerStates", b(FolderViewerMng::ShouldSaveViewerStates())},
        {"FolderViewerMng.OpeningAnimationType", n(FolderViewerMng::OpeningAnimationType())},
        {"FolderViewerMng.ShouldUseSpringFolder", b(FolderViewerMng::ShouldUseSpringFolder())},
        {"FolderViewerMng.ShouldSkipViewNonImgThumb", b(FolderViewerMng::ShouldSkipViewNonImgThumb())},
        {"TavraFolderMng.PICTResourcePreviewSize", n(TavraFolderMng::PICTResourcePreviewSize())},
        {"TavraFolderMng.LoaderType", TavraFolderMng::LoaderType()},
        {"TavraFolderMng.LoadPreviewWithGCD", b(TavraFolderMng::LoadPreviewWithGCD())},
        {"TavraFolderMng.LoadPreviewWithGCDMinSize", n(TavraFolderMng::LoadPreviewWithGCDMinSize())},
        {"TavraPickupMng.AutoSavingTerms", n(TavraPickupMng::AutoSavingTerms())},
        {"TavraPickupMng.OldPickupRemovingMethod", n(TavraPickupMng::OldPickupRemovingMethod())},
        {"TavraPickupMng.IsEnablePickupItemDragging", b(TavraPickupMng::IsEnablePickupItemDragging())},
        {"PVTPref.ShouldEnableEdit", b(PVTPref::ShouldEnableEdit())},
        {"PVTPref.ShouldEnableOverWriteExifPhoto", b(PVTPref::ShouldEnableOverWriteExifPhoto())},
        {"PVTPref.ShouldHidePanelWhenTabCountIs1", b(PVTPref::ShouldHidePanelWhenTabCountIs1())},
        {"PVTPref.ShouldModifyExif", b(PVTPref::ShouldModifyExif())},
        {"PVTPref.ShouldUseMultiThread", b(PVTPref::ShouldUseMultiThread())},
        {"PVTPref.ShouldUseTab", b(PVTPref::ShouldUseTab())},
        {"PVTPref.TabSize", n(PVTPref::TabSize())},
        {"PVTPref.MaxTabCountPerWindow", n(PVTPref::MaxTabCountPerWindow())},
        {"PVTPref.MaxUndoCount", n(PVTPref::MaxUndoCount())},
        {"PVTPref.ShouldUseDefaultOpenAsPicture", b(PVTPref::ShouldUseDefaultOpenAsPicture())},
        {"CPicMng.MaxMemSizeByte", n(CPicMng::GetMaxMemSizeByte())},
        {"VerCheckMng.CheckIntervalDay", n(verCheck.CheckIntervalDay())},
    };
}

// The pickup settings and the memory size are put back one by one, so a new setting there must be
// added by hand or its value carries over into the next test. The version check needs nothing:
// each fixture object makes its own.
inline void ResetPrefsModules() {
    FolderViewerMng::ResetForTesting();
    TavraFolderMng::ResetTavraFolderMng();
    TavraPickupMng::SetAutoSavingTerms(7);
    TavraPickupMng::SetOldPickupRemovingMethod(0);
    TavraPickupMng::SetIsEnablePickupItemDragging(false);
    PVTPref::ResetPVTPref();
    CPicMng::SetMaxMemSizeByte(CPicMng::kDefaultMaxMemSize);
}

class PrefsSandbox : public UserSettingsTest {
protected:
    void SetUp() override {
        // The base class comes first, so that the values written by the reset land in the test's
        // own user settings.
        UserSettingsTest::SetUp();
        ResetPrefsModules();
        PVTDB::InitPVTDB();
    }
    void TearDown() override {
        // Closes whatever a test left open, for instance after an assertion ended it early.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // Closing may only post a deletion, which waits for an event loop that isn't running here.
        // Sending those events by hand, for all receivers, destroys the widgets before the modules
        // below are torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Must come before ReleasePVTDB(), because the destructors unregister the windows there.
        windows.clear();
        PVTDB::ReleasePVTDB();
        ResetPrefsModules();
        UserSettingsTest::TearDown();
    }

    PrefsSnapshot Snapshot() { return TakePrefsSnapshot(*verCheck); }
    // The window is built but not shown by this call, and the caller owns it. Settings a test
    // wants to see at opening must be stored beforehand.
    std::unique_ptr<WinAppPref> Build(WinAppPref::OpenOrder order = WinAppPref::OpenOrder::Forward) {
        auto window = std::make_unique<WinAppPref>(order);
        // The unique_ptr deletes the window. With the attribute left on, close() would have Qt
        // delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }
    // Adds to the windows already there, so a second call raises the number instead of replacing
    // them.
    void OpenPictureWindows(int count) {
        for (int i = 0; i < count; ++i) windows.push_back(std::make_unique<LayoutCountingWindow>());
    }
    // Sum over all windows: four windows laid out once each give 4.
    int Layouts() const {
        int total = 0;
        for (const auto& w : windows) total += w->layouts;
        return total;
    }

    // Declared ahead of verCheckInstalled, whose initialiser uses it; members are built in this
    // order and destroyed in reverse. The tests keep access to the recorder through this pointer.
    std::shared_ptr<RecordingVerCheck> verCheck = std::make_shared<RecordingVerCheck>();
    PrefsVerCheck::Scoped verCheckInstalled{verCheck};
    MessageRecorder messages;
    std::vector<std::unique_ptr<LayoutCountingWindow>> windows;
};

// Made on the first call and then shared, so the returned reference stays valid in the range loops
// of the tests.
inline const std::vector<WinAppPref::OpenOrder>& BothOrders() {
    static const std::vector<WinAppPref::OpenOrder> orders{WinAppPref::OpenOrder::Forward, WinAppPref::OpenOrder::Reversed};
    return orders;
}
