/*
 * Opens viewer windows on preference documents and reads back their titles, geometry and table
 * rows. Each test builds a PlanePrefs, passes it to Open, which keeps a guarded pointer to the
 * window, and compares the table through Rows. Viewers delete themselves once closed, so the
 * fixture closes those still open and flushes deletions before the sandbox is torn down.
 */
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "settings/PlanePrefDebugMng.h"
#include "settings/PlanePrefs.h"
#include "settings/PlanePrefsViewer.h"

using namespace PrefsTest;

namespace {

class PlanePrefsViewerTest : public SandboxTest {
protected:
    void TearDown() override {
        // A viewer closed earlier in the test is already deleted and its QPointer reads null,
        // hence the check.
        for (auto& window : opened)
            if (window) window->close();
        FlushDeletes();
        SandboxTest::TearDown();
    }
    PlanePrefsViewer* Open(const PlanePrefs* doc) {
        // The order of calls fixes each window's index in opened, which the second test relies on.
        opened.emplace_back(PlanePrefDebugMng::OpenPlanePrefViewer(doc));
        return opened.back();
    }
    std::vector<QPointer<PlanePrefsViewer>> opened;
};

// Both cells are dereferenced unchecked, so every row must have an item in columns 0 and 1.
QStringList Rows(const PlanePrefsViewer* viewer) {
    QStringList rows;
    const QTableWidget* list = viewer->ListBox1();
    for (int r = 0; r < list->rowCount(); ++r) rows << list->item(r, 0)->text() + QLatin1Char('=') + list->item(r, 1)->text();
    return rows;
}

TEST_F(PlanePrefsViewerTest, DocumentFromAFileShowsItsNameVersionAndSettings) {
    const QString path = Path("style.ppref");
    // Two of the six expected rows come from the header lines and four from the settings; the
    // format and comment lines give none. The setting called Name stays a row of its own beside
    // the header's.
    WriteBytes(path, "!Format=[PlanePrefs]\n!DocumentName=[Class:TavraStyle]\n!DocumentVersion=[3]\n"
                     "% comment\nBackColor=[&cFFFFFF]\nFontName=[Osaka]\nタイトル=[写真の一覧]\nName=[also a setting]\n");
    const PlanePrefs doc{FolderItem(path)};
    PlanePrefsViewer* viewer = Open(&doc);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("style.ppref"));
    EXPECT_EQ(viewer->size(), QSize(439, 311));
    EXPECT_EQ(viewer->ListBox1()->geometry(), QRect(0, -1, 439, 298));
    EXPECT_EQ(Rows(viewer), (QStringList{QStringLiteral("Name=Class:TavraStyle"), QStringLiteral("Version=3"),
                                         QStringLiteral("BackColor=&cFFFFFF"), QStringLiteral("FontName=Osaka"),
                                         QStringLiteral("タイトル=写真の一覧"), QStringLiteral("Name=also a setting")}));
    const QTableWidget* list = viewer->ListBox1();
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("key"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("value"));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);

    viewer->resize(600, 400);
    // The list stays 13 pixels shorter than the window: 311 gives 298 and 400 gives 387.
    EXPECT_EQ(viewer->ListBox1()->geometry(), QRect(0, -1, 600, 387)) << "the list follows every edge";
    viewer->resize(439, 311);
    QApplication::processEvents();
    const QString screens = QStringLiteral(TAVRA_SCREENS_DIR);
    QDir().mkpath(screens);
    EXPECT_TRUE(viewer->grab().save(screens + QStringLiteral("/ppref_viewer.png")));
}

TEST_F(PlanePrefsViewerTest, UntitledCasesAndOneWindowPerOpening) {
    const PlanePrefs empty;
    PlanePrefsViewer* viewer = Open(&empty);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("名称未設定.ppref"));
    EXPECT_EQ(Rows(viewer), (QStringList{QStringLiteral("Name="), QStringLiteral("Version=0")}));

    PlanePrefsViewer* nilViewer = Open(nullptr);
    EXPECT_TRUE(nilViewer->isVisible());
    EXPECT_EQ(nilViewer->windowTitle(), QStringLiteral("名称未設定.ppref"));
    EXPECT_EQ(nilViewer->ListBox1()->rowCount(), 0);
    EXPECT_EQ(nilViewer->ListBox1()->columnCount(), 2);

    const QString path = Path("gone.ppref");
    WriteBytes(path, "!Format=[PlanePrefs]\nk=[v]\n");
    const PlanePrefs gone{FolderItem(path)};
    // The document took in its settings when it was built, so the k row survives the removal while
    // the title falls back to the untitled name.
    QFile::remove(path);
    PlanePrefsViewer* goneViewer = Open(&gone);
    EXPECT_EQ(goneViewer->windowTitle(), QStringLiteral("名称未設定.ppref"));
    EXPECT_EQ(Rows(goneViewer).last(), QStringLiteral("k=v"));

    // This fourth window lands in opened[3]; goneViewer is opened[2].
    EXPECT_NE(Open(&gone), goneViewer) << "every opening makes a further window";
    goneViewer->close();
    FlushDeletes();
    EXPECT_TRUE(opened[2].isNull()) << "a closed viewer deletes itself";
    EXPECT_FALSE(opened[3].isNull());
}

}  // namespace
