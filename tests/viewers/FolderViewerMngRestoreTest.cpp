// The start-up's restore of saved folder windows: the front (last saved) window is built and
// painted first, the others follow on later turns of the event loop in their saved order, at
// their saved frames, behind it; a save before they all came loses none.
#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include <algorithm>

#include "model/TavraFolder.h"
#include "platform/WindowOrder.h"
#include "settings/DictionaryServices.h"
#include "style/ToolBarStore.h"
#include "ViewersTestSupport.h"
#include "support/QtWaits.h"
#include "framework/Hook.h"

namespace {

// A recording window that takes its saved frame (as the folder window does) and notes how many
// windows had been built when it first painted.
class FramedWindow : public RecordingViewerWindow {
public:
    FramedWindow() : RecordingViewerWindow(true) { ++s_built; }
    int builtAtFirstPaint = -1;
    static int s_built;

protected:
    void Event_ViewerStatusChanged(const ViewerWindowStatus& status) override {
        RecordingViewerWindow::Event_ViewerStatusChanged(status);
        if (status.ContainerLeft >= 0 && status.ContainerTop >= 0)
            setGeometry(status.ContainerLeft, status.ContainerTop, status.ContainerWidth, status.ContainerHeight);
    }
    void paintEvent(QPaintEvent* event) override {
        if (builtAtFirstPaint < 0) builtAtFirstPaint = s_built;
        RecordingViewerWindow::paintEvent(event);
    }
};
int FramedWindow::s_built = 0;

QRect FrameOf(int n) { return QRect(40 + 30 * n, 50 + 20 * n, 400 + 10 * n, 300 + 5 * n); }
QString NameOf(int n) { return QStringLiteral("w%1").arg(n); }

class FolderViewerMngRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        FramedWindow::s_built = 0;
        m_previous = ViewerWindowFactory::Install([] { return new FramedWindow(); });
        WindowOrder::Install();
        WindowOrder::ResetForTesting();
    }
    void TearDown() override {
        ViewerSandbox::CloseAll();
        ViewerWindowFactory::Install(std::move(m_previous));
    }

    // Ten saved windows w0 .. w9 on folders of their names, each at its own frame; `damaged`
    // (when in range) is stored as a broken archive.
    void StoreTen(int damaged = -1) {
        DictionaryPtr saved = NewDictionary();
        for (int n = 0; n < 10; ++n) {
            if (n == damaged) {
                saved->SetValue(int32_t(n), QStringLiteral("\u0000\u0000\u0000\u0009\u0003\u0084abc"));
                continue;
            }
            ViewerWindowStatus state;
            state.StatusTable()->CrStatus()->Folder = box.FolderOf(NameOf(n), 2);
            const QRect frame = FrameOf(n);
            state.ContainerLeft = frame.x();
            state.ContainerTop = frame.y();
            state.ContainerWidth = frame.width();
            state.ContainerHeight = frame.height();
            saved->SetValue(int32_t(n), ViewerStatusTable::ArchiveText(
                                            DictionaryServices::Dictionary_Description(state.ArchiveAsDict(true))));
        }
        AppPref::AppPref_SetDict(QStringLiteral("FolderViewerMng:SavedViewers"), saved);
    }
    static QStringList RegistryNames() {
        QStringList names;
        for (int i = 0; i < FolderViewerMng::ViewerMng_CountViewer(); ++i)
            names << FolderViewerMng::ViewerMng_GetViewerAtIndex(i)->Folder()->DisplayName();
        return names;
    }
    // The folder windows front to back, by their folders.
    static QStringList FrontToBack() {
        QStringList names;
        for (QWidget* window : WindowOrder::Windows())
            if (const ViewerInterfacePtr viewer = FolderViewerMng::ViewerMng_GetViewerFromWindow(window))
                names << viewer->Folder()->DisplayName();
        return names;
    }

    ViewerXdgSandbox box;
    ViewerWindowFactory::Factory m_previous;
    ScopedHook<&ToolBarStore::SetKeeper> m_keeper;  // no keeper is left to the next test
};

TEST_F(FolderViewerMngRestoreTest, TenWindowsComeBackInOrderBehindTheFrontOnePaintedFirst) {
    StoreTen();
    FolderViewerMng::InitFolderViewerMng();
    // The start-up itself builds the front window only.
    ASSERT_EQ(RegistryNames(), QStringList{NameOf(9)});
    EXPECT_TRUE(FolderViewerMng::IsRestoringSavedViewers());
    EXPECT_EQ(FramedWindow::s_built, 1);
    auto* front = dynamic_cast<FramedWindow*>(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->ViewerWindow());
    ASSERT_NE(front, nullptr);

    QTRY_VERIFY(!FolderViewerMng::IsRestoringSavedViewers());
    EXPECT_EQ(front->builtAtFirstPaint, 1) << "the front window paints before the others are built";
    EXPECT_EQ(FramedWindow::s_built, 10);

    QStringList inOrder;
    for (int n = 0; n < 10; ++n) inOrder << NameOf(n);
    EXPECT_EQ(RegistryNames(), inOrder);
    QStringList frontFirst = inOrder;
    std::reverse(frontFirst.begin(), frontFirst.end());
    QTRY_COMPARE(FrontToBack(), frontFirst);
    EXPECT_EQ(QApplication::activeWindow(), front);
    for (int n = 0; n < 10; ++n) {
        const ViewerInterfacePtr viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(n);
        EXPECT_EQ(viewer->ViewerWindow()->geometry(), FrameOf(n)) << n;
        EXPECT_TRUE(viewer->ViewerWindow()->isVisible()) << n;
        const ViewerWindowStatusPtr state = viewer->Status();
        EXPECT_EQ(QRect(state->ContainerLeft, state->ContainerTop, state->ContainerWidth, state->ContainerHeight),
                  FrameOf(n))
            << n;
    }
}

TEST_F(FolderViewerMngRestoreTest, ASaveBeforeTheRestoreEndedKeepsEveryWindowInOrder) {
    // The last entry is damaged: the one before it is the front window.
    StoreTen(9);
    FolderViewerMng::InitFolderViewerMng();
    ASSERT_EQ(RegistryNames(), QStringList{NameOf(8)});
    FolderViewerMng::SaveFolderViewerMng();
    EXPECT_FALSE(FolderViewerMng::IsRestoringSavedViewers());
    QStringList inOrder;
    for (int n = 0; n < 9; ++n) inOrder << NameOf(n);
    EXPECT_EQ(RegistryNames(), inOrder);
    const DictionaryPtr saved = AppPref::AppPref_GetDict(QStringLiteral("FolderViewerMng:SavedViewers"));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Count(), 9);
    for (int32_t n = 0; n < 9; ++n) {
        const DictionaryPtr archive = DictionaryServices::Dictionary_InitDictWithArchive(
            ViewerStatusTable::ArchiveBytes(saved->Value(n).StringValue()));
        ViewerWindowStatus state;
        state.InitWithArchiveDict(archive);
        EXPECT_EQ(state.GetFolder()->DisplayName(), NameOf(n)) << n;
    }

    // Closing the registry drops what had not come yet: nothing is built afterwards.
    ViewerSandbox::CloseAll();
    StoreTen();
    FolderViewerMng::InitFolderViewerMng();
    const ViewerInterfacePtr shown = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    FolderViewerMng::TerminateFolderViewerMng();
    EXPECT_FALSE(FolderViewerMng::IsRestoringSavedViewers());
    const int built = FramedWindow::s_built;
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(FramedWindow::s_built, built);
    shown->Close();
}

}  // namespace
