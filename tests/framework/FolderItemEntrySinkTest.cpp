// FolderItem::ListEntries handing entries one by one: the same entries in the same order as the
// listing into a vector and as Children, for a small folder and for one large enough to sort its
// names on a helper thread; and paths packed into shared blocks that behave as paths of their own.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "framework/FolderItem.h"
#include "support/Sandbox.h"

namespace {

// `count` files whose names sort by their numbers, letter case and script, made in a shuffled
// order so that the folder's own order is not the name order. File i holds i % 7 bytes.
void makeSinkFiles(const Sandbox& box, int count) {
    std::vector<int> shuffled(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) shuffled[size_t(i)] = i;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const int i : shuffled) {
        QString name;
        switch (i % 5) {
        case 0: name = QStringLiteral("IMG_%1.JPG").arg(i); break;
        case 1: name = QStringLiteral("img_%1.jpg").arg(i - 1, 6, 10, QLatin1Char('0')); break;  // equal to IMG_(i-1) but for case and zeros
        case 2: name = QStringLiteral("写真%1.png").arg(i); break;
        case 3: name = QStringLiteral("photo %1").arg(i % 50); break;
        default: name = QStringLiteral("Photo %1-%2").arg(i % 50).arg(i); break;
        }
        if (i % 5 == 3 && i >= 50) name += QStringLiteral(" (%1)").arg(i);
        const QByteArray path = box.PathBytes(name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, "0123456", size_t(i % 7)), i % 7);
        ::close(fd);
    }
}

// 3000 entries pass the size from which the names are sorted on a pool thread; 7 do not.
class EntrySink : public ::testing::TestWithParam<int> {};

TEST_P(EntrySink, HandsTheEntriesOfTheVectorInTheOrderOfChildren) {
    Sandbox box;
    makeSinkFiles(box, GetParam());
    const FolderItem root = box.Root();
    std::vector<QByteArray> children;
    for (const FolderItem& child : root.Children()) children.push_back(child.NativePathBytes());
    ASSERT_EQ(children.size(), size_t(GetParam()));

    for (const auto detail : {FolderItem::ListDetail::Names, FolderItem::ListDetail::Kinds, FolderItem::ListDetail::Stats}) {
        for (const bool sorted : {true, false}) {
            std::vector<FolderItem::ListEntry> handed;
            std::vector<size_t> counts;
            int error = -1;
            root.ListEntries(
                detail,
                [&](FolderItem::ListEntry& entry, size_t count) {
                    handed.push_back(std::move(entry));
                    counts.push_back(count);
                },
                &error, sorted);
            EXPECT_EQ(error, 0);
            const std::vector<FolderItem::ListEntry> listed = root.ListEntries(detail, nullptr, sorted);
            ASSERT_EQ(handed.size(), listed.size());
            // A sorted listing knows its count before the first entry; an unsorted one hands
            // entries as it reads them.
            const size_t count = sorted ? handed.size() : 0;
            EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [&](size_t c) { return c == count; }));
            std::vector<QByteArray> paths;
            for (size_t i = 0; i < handed.size(); ++i) {
                const FolderItem::ListEntry& h = handed[i];
                paths.push_back(h.item.NativePathBytes());
                EXPECT_EQ(h.item, listed[i].item);
                EXPECT_EQ(h.hasStat, detail == FolderItem::ListDetail::Stats);
                EXPECT_EQ(h.info.regular, detail != FolderItem::ListDetail::Names);
                if (h.hasStat) {
                    const auto info = h.item.Info();
                    ASSERT_TRUE(info);
                    EXPECT_EQ(h.info.length, info->length) << paths.back().constData();
                    EXPECT_EQ(h.info.modifiedNs, info->modifiedNs);
                    EXPECT_EQ(h.info.inode, info->inode);
                }
            }
            if (!sorted) std::sort(paths.begin(), paths.end());
            std::vector<QByteArray> expected = children;
            if (!sorted) std::sort(expected.begin(), expected.end());
            EXPECT_EQ(paths, expected) << "detail " << int(detail) << (sorted ? " sorted" : " unsorted");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EntrySink, ::testing::Values(7, 3000));

// Paths handed by the sink share blocks; each must still act as a path of its own: changing one
// leaves the others, and the last path left of a block stays whole and can still grow.
TEST(EntrySinkPaths, PackedPathsActAsPathsOfTheirOwn) {
    Sandbox box;
    makeSinkFiles(box, 40);
    const FolderItem root = box.Root();
    std::vector<FolderItem> items;
    root.ListEntries(FolderItem::ListDetail::Names, [&](FolderItem::ListEntry& e, size_t) { items.push_back(e.item); });
    ASSERT_EQ(items.size(), 40u);
    std::vector<QByteArray> expected;
    for (const FolderItem& child : root.Children()) expected.push_back(QByteArray(child.NativePathBytes().constData()));

    QByteArray changed = items[3].NativePathBytes();
    changed.append("-changed");
    changed[0] = 'X';
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].NativePathBytes(), expected[i]);
        EXPECT_EQ(std::strlen(items[i].NativePathBytes().constData()), size_t(expected[i].size())) << "NUL-ended";
        EXPECT_TRUE(items[i].Exists()) << expected[i].constData();
    }
    EXPECT_EQ(changed, 'X' + expected[3].mid(1) + "-changed");

    // The last holder of a block: the other paths go, and this one grows over where they were,
    // then shrinks back.
    const FolderItem kept = items[20];
    QByteArray alone = items[21].NativePathBytes();
    items.clear();
    EXPECT_EQ(kept.NativePathBytes(), expected[20]);
    EXPECT_EQ(kept.Parent(), root);
    EXPECT_EQ(alone, expected[21]);
    alone.append("!");
    EXPECT_EQ(alone, expected[21] + "!");
    alone.squeeze();
    alone.append(QByteArray(5000, 'y'));
    EXPECT_EQ(alone, expected[21] + "!" + QByteArray(5000, 'y'));
    EXPECT_EQ(kept.NativePathBytes(), expected[20]);
}

}  // namespace
