// The local files of a drag: file URLs in their order, paths by their bytes (a name that is not
// UTF-8 comes back byte for byte), web addresses and a drag without URLs give nothing.
#include "framework/DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(DroppedFiles, LocalFilesInOrderByTheirBytesAndNothingElse) {
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("file:///srv/b%20c.jpg")), QUrl(QStringLiteral("https://example.org/a.jpg")),
                  QUrl(QStringLiteral("file:///srv/%E5%86%99%E7%9C%9F.png")), QUrl(QStringLiteral("file:///srv/%FF.txt"))});
    const std::vector<FolderItem> items = DroppedLocalFiles(&data);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].NativePathBytes(), QByteArray("/srv/b c.jpg"));
    EXPECT_EQ(items[1].NativePathBytes(), QByteArray("/srv/\xE5\x86\x99\xE7\x9C\x9F.png"));
    EXPECT_EQ(items[2].NativePathBytes(), QByteArray("/srv/\xFF.txt"));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("http://example.org/"))});
    EXPECT_TRUE(DroppedLocalFiles(&web).empty());
    QMimeData text;
    text.setText(QStringLiteral("/srv/b.jpg"));
    EXPECT_TRUE(DroppedLocalFiles(&text).empty());
    EXPECT_TRUE(DroppedLocalFiles(nullptr).empty());
}

}  // namespace
