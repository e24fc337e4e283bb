// The folder list's type icons: the icon theme is asked once per file type, rows of one type
// share that picture, each row still shows its own type's icon, and a file gone from disk shows
// none even when its type is already known.
#include "panels/TavraFolderListbox.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <map>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "style/ThemeSandbox.h"
#include "support/ScopedAppBackGround.h"

namespace {

class TypeIconListProbe : public TavraFolderListbox {
public:
    using TavraFolderListbox::Icons;
};

class FolderListTypeIconFixture : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("T"),
                      {QStringLiteral("app.folderView.preview.list.*fillColor=[&cFFFFFF]"),
                       QStringLiteral("app.folderView.preview.list.*textSize=[18]")});
        ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("T")));
        box.MakeFolder(QStringLiteral("mixed/sub"));
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            box.MakeFile(QStringLiteral("mixed/") + QLatin1String(name), "words\n");
        for (int i = 0; i < 2; ++i) box.MakePng(QStringLiteral("mixed/p%1.png").arg(i), 40, 30, 0xFF2080C0u);
    }

    // What the item's own icon looks like on the list's fill, drawn apart from the list.
    static QImage DrawnAlone(const TavraFilePtr& item, int32_t s) {
        const PicturePtr icon = Picture::New(s, s, 32);
        icon->Image().fill(Qt::white);
        item->PlotIcon(icon->Graphics(), 0, 0, s);
        return icon->Image();
    }

    ThemeSandbox box;

private:
    // Painting posts the pictures' work here; the loop never runs, so the type icons stay.
    const ScopedAppBackGround background;
};

TEST_F(FolderListTypeIconFixture, RowsOfOneTypeShareTheirTypesIcon) {
    const TavraFolderPtr folder = TavraFolder::New(box.Item(QStringLiteral("mixed")));
    TypeIconListProbe list;
    list.resize(200, 300);
    list.SetFolder(folder);
    (void)list.grab();
    ASSERT_EQ(list.count(), 6);
    const int32_t s = list.RowHeight() - 2;
    // Per suffix ("" for the folder): the picture every row of that type holds.
    std::map<QString, qint64> shared;
    for (int r = 0; r < list.count(); ++r) {
        const TavraFilePtr item = folder->GetContentsAtNum(r + 1);
        const QImage& icon = list.Icons()[size_t(r)].Icon;
        const QString suffix = item->GetFolderItem().Directory() ? QString() : QFileInfo(item->GetFolderItem().NativePath()).suffix();
        ASSERT_FALSE(icon.isNull()) << r;
        EXPECT_EQ(icon.convertToFormat(QImage::Format_RGB32), DrawnAlone(item, s).convertToFormat(QImage::Format_RGB32))
            << item->DisplayName().toStdString();
        const auto [known, added] = shared.emplace(suffix, icon.cacheKey());
        if (!added) {
            EXPECT_EQ(icon.cacheKey(), known->second) << item->DisplayName().toStdString();
        }
    }
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_NE(shared[QStringLiteral("txt")], shared[QStringLiteral("png")]);
    EXPECT_NE(shared[QString()], shared[QStringLiteral("txt")]);
}

TEST_F(FolderListTypeIconFixture, AFileGoneFromDiskGetsNoIconThoughItsTypeIsKnown) {
    const TavraFolderPtr folder = TavraFolder::New(box.Item(QStringLiteral("mixed")));
    TypeIconListProbe list;
    list.resize(200, 300);
    list.SetFolder(folder);
    (void)list.grab();
    int gone = -1, kept = -1;
    for (int r = 0; r < list.count(); ++r) {
        const QString name = QFileInfo(folder->GetContentsAtNum(r + 1)->GetFolderItem().NativePath()).fileName();
        if (name == QStringLiteral("c.txt")) gone = r;
        if (name == QStringLiteral("a.txt")) kept = r;
    }
    ASSERT_GE(kept, 0);
    ASSERT_GE(gone, 0);
    ASSERT_FALSE(list.Icons()[size_t(gone)].Icon.isNull());
    // The listing still holds c.txt; the rows are made again (the list keeps the types it knows).
    ASSERT_TRUE(box.Remove(QStringLiteral("mixed/c.txt")));
    list.SetFolder(nullptr);
    list.SetFolder(folder);
    (void)list.grab();
    const QImage& after = list.Icons()[size_t(gone)].Icon;
    ASSERT_FALSE(after.isNull());
    QImage blank(after.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(after.convertToFormat(QImage::Format_RGB32), blank);
    // A file of the same type still shows the type's icon.
    EXPECT_NE(list.Icons()[size_t(kept)].Icon.convertToFormat(QImage::Format_RGB32), blank);
}

}  // namespace
