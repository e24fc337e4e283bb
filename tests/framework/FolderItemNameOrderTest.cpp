// The name order of listings, large ones included: a large listing makes its sort keys on several
// threads and merges their runs, and must come out exactly as one collator sorting every name.
#include "framework/FolderItem.h"

#include <QCollator>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "support/Sandbox.h"

namespace {

// Mixed names: digits in runs of several lengths (some equal by value, "7" and "007"), letters in
// both cases (some differing in case alone), Japanese in kana and kanji, punctuation. Names that
// collate as equal are ordered by their bytes, which a merge of runs has to keep.
std::vector<QString> NameOrderMixedNames(int count) {
    static const char* const kStems[] = {"file", "File", "FILE", "写真", "ファイル", "ふぁいる", "img_", "IMG-",
                                         "a",    "B",    "_x",   "z z",  "Ａ",       "漢字",     "", "1x"};
    std::vector<QString> names;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString stem = QString::fromUtf8(kStems[size_t(i) % std::size(kStems)]);
        const int value = (i / 16) % 400;
        switch ((i / 7) % 4) {
        case 0: names.push_back(stem + QString::number(value) + QStringLiteral(".jpg.") + QString::number(i)); break;
        case 1: names.push_back(stem + QString::number(value).rightJustified(3, '0') + QLatin1Char('.') + QString::number(i)); break;
        case 2: names.push_back(QString::number(i % 1000) + stem + QString::number(i)); break;
        default: names.push_back(stem + QLatin1Char(' ') + QString::number(i).toUpper() + QStringLiteral("あ")); break;
        }
    }
    return names;
}

// The order by definition: one collator, ties by the bytes.
std::vector<QByteArray> NameOrderReference(const std::vector<QString>& names) {
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
        QCollatorSortKey key;
        QByteArray bytes;
    };
    std::vector<Keyed> keyed;
    for (const QString& name : names) keyed.push_back({collator.sortKey(name), QFile::encodeName(name)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.bytes < b.bytes;
    });
    std::vector<QByteArray> order;
    for (const Keyed& k : keyed) order.push_back(k.bytes);
    return order;
}

class NameOrderTest : public ::testing::TestWithParam<int>, public Sandbox {};

// Small listings take one thread, large ones several; every way of listing gives the same order.
TEST_P(NameOrderTest, ListingsAndSortByNameFollowOneCollatorExactly) {
    const std::vector<QString> names = NameOrderMixedNames(GetParam());
    for (const QString& name : names) {
        const int fd = ::open(PathBytes(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        ::close(fd);
    }
    const std::vector<QByteArray> expected = NameOrderReference(names);

    for (const auto detail : {FolderItem::ListDetail::Names, FolderItem::ListDetail::Kinds, FolderItem::ListDetail::Stats}) {
        int error = -1;
        const auto entries = Root().ListEntries(detail, &error);
        ASSERT_EQ(error, 0);
        std::vector<QByteArray> listed;
        for (const auto& e : entries) listed.push_back(e.item.NameBytes());
        ASSERT_EQ(listed.size(), expected.size());
        const auto differ = std::mismatch(listed.begin(), listed.end(), expected.begin());
        EXPECT_TRUE(differ.first == listed.end())
            << "detail " << int(detail) << ", first difference at " << (differ.first - listed.begin()) << ": "
            << differ.first->toStdString() << " where " << differ.second->toStdString() << " belongs";
    }

    std::vector<FolderItem> items;
    for (const QString& name : names) items.push_back(Item(name));
    std::shuffle(items.begin(), items.end(), std::mt19937(22));
    FolderItem::SortByName(items);
    std::vector<QByteArray> sorted;
    for (const FolderItem& item : items) sorted.push_back(item.NameBytes());
    EXPECT_TRUE(sorted == expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NameOrderTest, ::testing::Values(300, 8191, 8192, 20000));

}  // namespace
