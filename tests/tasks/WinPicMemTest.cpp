/*
 * Checks the window that reports how much memory and disk the picture caches use, both in its
 * normal form and in debug mode, where it also lists the managed pictures. The fixture puts the
 * CPicMng cache into a temporary folder, and the tests create pictures of known size so that the
 * displayed figures can be computed by hand. The debug mode, the caches and the open window are
 * static state shared by the tests, so TearDown resets them. A test that needs debug mode turns it
 * on before asking for the window, since height, timer interval and visible controls are checked
 * for that mode.
 */
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "CPicTestSupport.h"
#include "QtPoolUnderTsan.h"
#include "foundation/ErrorTestSupport.h"
#include "tasks/CPicMng.h"
#include "tasks/MPicMng.h"
#include "tasks/WinCPicViewer.h"

namespace {

class WinPicMemTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_QT_IMAGE_POOL_UNDER_TSAN();
        ASSERT_TRUE(dir.isValid());
        CPicMng::InitCPicMngAt(FolderItem(dir.path() + QStringLiteral("/c")));
    }
    // The window goes first, while the managers whose figures it shows are still up; deleting a
    // null pointer is harmless when no window is open. Debug mode is static and would otherwise
    // carry over into the next test. The temporary folder is a member, so it outlives the cache
    // shutdown.
    void TearDown() override {
        delete WinCPicViewer::Current();
        MPicMng::SetDebugMode(false);
        MPicMng::Debug_GC();
        CPicMng::TerminateCPicMng();
    }
    // A failed ASSERT returns from this helper only, so the calling test is marked as failed but
    // carries on.
    static void Grab(QWidget* window, const char* name) {
        const QImage shot = window->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QDir(QStringLiteral(TAVRA_SCREENS_DIR)).filePath(QString::fromLatin1(name))));
    }
    QTemporaryDir dir;
};

TEST_F(WinPicMemTest, OutsideDebugModeShowsTheNoteAndTheFigures) {
    CPicMng::SetMaxMemSizeByte(CPicMng::kDefaultMaxMemSize);
    // At four bytes per pixel this picture takes 400 x 300 x 4 = 480000 bytes, the 468.8KB
    // expected on disk once it is released. The one below stays in memory with 640 x 480 x 4 =
    // 1228800 bytes, the 1.2MB that could still be moved out.
    CPicture onDisk(CPicTest::PatternPicture(400, 300, 1));
    ASSERT_TRUE(onDisk.ReleaseNow());
    CPicture inMemory(CPicTest::PatternPicture(640, 480, 2));

    WinCPicViewer* window = WinCPicViewer::Instance();
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("メモリとディスクキャッシュの状態"));
    EXPECT_EQ(window->height(), 300);
    EXPECT_EQ(window->Timer1()->interval(), 1000);
    EXPECT_TRUE(window->Timer1()->isActive());
    EXPECT_TRUE(window->STNotDebugging()->isVisible());
    EXPECT_FALSE(window->LBM()->isVisible());
    EXPECT_FALSE(window->PBUpdateMPic()->isVisible());
    // The limit of 96 MB is 100663296 bytes. Counted in steps of 10240 bytes that is 9830.4, cut
    // to 9830.
    EXPECT_EQ(window->PBrMemSize()->maximum(), 9830);
    EXPECT_TRUE(window->STMemSize()->text().endsWith(QStringLiteral("/96.0MB"))) << window->STMemSize()->text().toStdString();
    EXPECT_EQ(window->STDisk()->text(), QStringLiteral("468.8KB"));
    EXPECT_TRUE(window->STPicCount()->text().contains(QStringLiteral("項目（内1.2MBがディスクに待避可能）")))
        << window->STPicCount()->text().toStdString();
    Grab(window, "picture_memory_window.png");

    EXPECT_EQ(WinCPicViewer::Instance(), window) << "the same window while it is open";
}

TEST_F(WinPicMemTest, TimerRefreshesTheFigures) {
    WinCPicViewer* window = WinCPicViewer::Instance();
    EXPECT_EQ(window->STDisk()->text(), QStringLiteral("-")) << "an empty cache";
    CPicture picture(CPicTest::PatternPicture(100, 100, 3));
    ASSERT_TRUE(picture.ReleaseNow());
    EXPECT_EQ(window->STDisk()->text(), QStringLiteral("-")) << "not before the next tick";
    // Calls the timer's action directly instead of waiting a second for the tick. The picture
    // takes 100 x 100 x 4 = 40000 bytes, shown as 39.1KB.
    window->Timer1_Action();
    EXPECT_EQ(window->STDisk()->text(), QStringLiteral("39.1KB"));
}

TEST_F(WinPicMemTest, DebugModeListsManagedPicturesAndShowsTheChosenOne) {
    MPicMng::SetDebugMode(true);
    const std::shared_ptr<MPicture> first = MPicMng::NewMPicture(256, 256, 32);
    first->Graphics().SetForeColor(Color(40, 120, 200));
    first->Graphics().FillRect(0, 0, 256, 256);
    const std::shared_ptr<MPicture> second = MPicMng::NewMPicture(30, 20, 32);
    // A second holder of the same picture, which makes its displayed reference count 2 where the
    // first picture shows 1.
    const std::shared_ptr<MPicture> extraHolder = second;

    WinCPicViewer* window = WinCPicViewer::Instance();
    window->show();
    EXPECT_EQ(window->height(), 530);
    EXPECT_EQ(window->Timer1()->interval(), 2500);
    EXPECT_TRUE(window->LBM()->isVisible());
    EXPECT_TRUE(window->PBUpdateMPic()->isVisible());
    EXPECT_FALSE(window->STNotDebugging()->isVisible());

    QTreeWidget* list = window->LBM();
    QTreeWidgetItem* firstRow = nullptr;
    QTreeWidgetItem* secondRow = nullptr;
    // Rows are found by object number, so the test depends neither on the list's order nor on
    // which other pictures are registered.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->text(0) == QString::number(first->ObjectNumber())) firstRow = row;
        if (row->text(0) == QString::number(second->ObjectNumber())) secondRow = row;
    }
    ASSERT_NE(firstRow, nullptr) << "filled when the window opened";
    ASSERT_NE(secondRow, nullptr);
    // 256 x 256 x 4 bytes are exactly 256 KB, and 30 x 20 x 4 = 2400 bytes are 2.34 KB. The
    // leading zeros give the texts equal width, so they sort as text in the same order as the
    // numbers.
    EXPECT_EQ(firstRow->text(1), QStringLiteral("00256.00KB"));
    EXPECT_EQ(secondRow->text(1), QStringLiteral("00002.34KB"));

    list->setCurrentItem(firstRow);
    EXPECT_EQ(window->STWidth()->text(), QStringLiteral("幅：256"));
    EXPECT_EQ(window->STHeight()->text(), QStringLiteral("高さ：256"));
    EXPECT_EQ(window->STRef()->text(), QStringLiteral("参照数：1")) << "held here besides the registry";
    ASSERT_FALSE(window->Canvas1()->pixmap().isNull());
    EXPECT_EQ(window->Canvas1()->pixmap().toImage().pixel(5, 5), qRgb(40, 120, 200));
    Grab(window, "picture_memory_window_debug.png");

    list->setCurrentItem(secondRow);
    EXPECT_EQ(window->STWidth()->text(), QStringLiteral("幅：30"));
    EXPECT_EQ(window->STRef()->text(), QStringLiteral("参照数：2"));

    // In Qt this deselects the row but leaves the current item as it is, so the window has to
    // react to the selection and not just to a change of the current item.
    list->clearSelection();
    EXPECT_TRUE(window->STWidth()->text().isEmpty());
    EXPECT_TRUE(window->STHeight()->text().isEmpty());
    EXPECT_TRUE(window->STRef()->text().isEmpty());
    EXPECT_TRUE(window->Canvas1()->pixmap().isNull());

    // The list follows the registry only when asked.
    const std::shared_ptr<MPicture> third = MPicMng::NewMPicture(8, 8, 32);
    // Counted after the third picture exists and before the click, so the extra row can come only
    // from the button.
    const int rows = list->topLevelItemCount();
    window->PBUpdateMPic()->click();
    EXPECT_EQ(list->topLevelItemCount(), rows + 1);
}

TEST(WinPicMemSizeText, LargeFiguresKeepTheirForm) {
    EXPECT_EQ(WinCPicViewer::SizeText(0), QStringLiteral("-"));
    EXPECT_EQ(WinCPicViewer::SizeText(1536), QStringLiteral("1.5KB"));
    EXPECT_EQ(WinCPicViewer::SizeText(100'663'296), QStringLiteral("96.0MB"));
    // This size is 6 x 1024 x 1024 x 1024 and does not fit in 32 bits, so the check also guards
    // the width of the size parameter.
    EXPECT_EQ(WinCPicViewer::SizeText(6'442'450'944), QStringLiteral("6.0GB"));
}

}  // namespace
