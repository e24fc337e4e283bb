// Names of plain ASCII are ordered without the collator: the order must be the collator's exactly,
// for every mix of case, punctuation and digit runs, and any other name must leave it to the
// collator.
#include "framework/FolderItemListingAsciiOrder.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/FolderItem.h"
#include "support/Sandbox.h"

namespace {

QCollator AsciiOrderTestCollator() {
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The order by definition: the collator's keys, ties by the bytes.
std::vector<std::string> AsciiOrderReference(std::vector<std::string> names) {
    const QCollator collator = AsciiOrderTestCollator();
    std::vector<std::pair<QCollatorSortKey, std::string>> keyed;
    for (const std::string& n : names) keyed.emplace_back(collator.sortKey(QString::fromStdString(n)), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    names.clear();
    for (const auto& k : keyed) names.push_back(k.second);
    return names;
}

bool AsciiOrderOf(const std::vector<std::string>& names, std::vector<std::string>& sorted) {
    const auto nameOf = [&names](uint32_t i) { return std::string_view(names[i]); };
    std::vector<uint32_t> order;
    if (!FolderItemListingAsciiOrder::Order(names.size(), nameOf, nameOf, AsciiOrderTestCollator, order)) return false;
    sorted.clear();
    for (const uint32_t i : order) sorted.push_back(names[i]);
    return true;
}

// Short names over few characters so that prefixes, case twins, equal values ("7", "007") and
// punctuation next to digits all meet many times.
std::vector<std::string> AsciiOrderRandomNames(int count, unsigned seed) {
    static const std::string kPieces[] = {"a", "A", "b", "Z", "z", "0", "00", "7", "007", "10", "9", "123456789012",
                                          " ", "-", "_", ".", "~", "(", ")", "'", "+", "img", "IMG", "!", "#", "%"};
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        const int pieces = 1 + int(random() % 5);
        for (int p = 0; p < pieces; ++p) name += kPieces[random() % std::size(kPieces)];
        names.push_back(name);
    }
    return names;
}

// Any printable characters at all, digits weighted up so that runs form.
std::vector<std::string> AsciiOrderAnyPrintableNames(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        const int length = 1 + int(random() % 8);
        for (int c = 0; c < length; ++c) name += random() % 3 == 0 ? char('0' + random() % 10) : char(0x20 + random() % 95);
        names.push_back(name);
    }
    return names;
}

TEST(FolderItemListingAsciiOrder, MatchesTheCollatorOnEveryMixOfAsciiNames) {
    // This collation library gives the rules the quick order relies on: it is in use here.
    ASSERT_TRUE(FolderItemListingAsciiOrder::Usable(AsciiOrderTestCollator));
    // Seeds 5 and 6 make folders large enough to be ordered in runs on several threads and merged.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const int count = seed > 4 ? 50000 : seed % 2 == 0 ? 8000 : 6000;
        const std::vector<std::string> names =
            seed % 2 == 0 ? AsciiOrderAnyPrintableNames(count, seed) : AsciiOrderRandomNames(count, seed);
        std::vector<std::string> sorted;
        ASSERT_TRUE(AsciiOrderOf(names, sorted));
        const std::vector<std::string> expected = AsciiOrderReference(names);
        const auto differ = std::mismatch(sorted.begin(), sorted.end(), expected.begin());
        EXPECT_TRUE(differ.first == sorted.end()) << "seed " << seed << ": \"" << *differ.first << "\" where \""
                                                  << *differ.second << "\" belongs";
    }
}

TEST(FolderItemListingAsciiOrder, LeavesOtherNamesToTheCollator) {
    struct Case {
        std::string odd;
        bool quick;
    };
    const Case cases[] = {
        {"plain name 12.jpg", true},
        {std::string(200, '7'), true},
        {std::string(201, '7'), false},  // a run the collator cuts in pieces
        {"写真.jpg", false},
        {"caf\xc3\xa9", false},
        {"tab\there", false},
        {"del\x7f", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sorted;
        EXPECT_EQ(AsciiOrderOf({"b", c.odd, "a"}, sorted), c.quick) << c.odd;
        // The same among so many names that they are ordered in runs: the odd one in the last run.
        std::vector<std::string> many = AsciiOrderRandomNames(40000, 7);
        many.push_back(c.odd);
        EXPECT_EQ(AsciiOrderOf(many, sorted), c.quick) << c.odd << " among many";
    }
}

class AsciiOrderListingTest : public ::testing::Test, public Sandbox {};

// A listing and SortByName of such names come out in the collator's order.
TEST_F(AsciiOrderListingTest, ListingAndSortByNameFollowTheCollator) {
    std::vector<std::string> names = AsciiOrderRandomNames(2500, 7);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n == "." || n == ".." || n.find('/') != n.npos; }),
                names.end());
    std::vector<FolderItem> items;
    for (const std::string& n : names) {
        const int fd = ::open(PathBytes(QString::fromStdString(n)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << n;
        ::close(fd);
        items.push_back(Item(QString::fromStdString(n)));
    }
    const std::vector<std::string> expected = AsciiOrderReference(names);

    int error = -1;
    std::vector<std::string> listed;
    for (const auto& e : Root().ListEntries(FolderItem::ListDetail::Kinds, &error)) listed.push_back(e.item.NameBytes().toStdString());
    ASSERT_EQ(error, 0);
    EXPECT_EQ(listed, expected);

    std::shuffle(items.begin(), items.end(), std::mt19937(5));
    FolderItem::SortByName(items);
    std::vector<std::string> sorted;
    for (const FolderItem& item : items) sorted.push_back(item.NameBytes().toStdString());
    EXPECT_EQ(sorted, expected);
}

// The order's rules are taken once for the program, by whichever thread comes first: the start's
// helper taking them ahead while a listing runs gives that listing, and the later ones, one order.
TEST_F(AsciiOrderListingTest, RulesTakenAheadOnAnotherThreadGiveTheSameOrder) {
    const std::vector<std::string> names = {"file10.jpg", "File2.jpg", "a b", "a-b", "IMG_0001", "img0002", "z", "1"};
    for (const std::string& n : names) MakeFile(QString::fromStdString(n), "x");
    std::thread ahead([] { FolderItem::PrepareNameOrder(); });
    std::vector<std::string> listed;
    for (const auto& e : Root().ListEntries(FolderItem::ListDetail::Names)) listed.push_back(e.item.NameBytes().toStdString());
    ahead.join();
    EXPECT_EQ(listed, AsciiOrderReference(names));
    FolderItem::PrepareNameOrder();
    listed.clear();
    for (const auto& e : Root().ListEntries(FolderItem::ListDetail::Names)) listed.push_back(e.item.NameBytes().toStdString());
    EXPECT_EQ(listed, AsciiOrderReference(names));
}

// A thread keeps its listing's arrays for the next one: a listing made from inside another's sink
// must not write over the arrays the outer one is still handing out, and a listing after both
// starts clean.
TEST_F(AsciiOrderListingTest, ListingsInsideAListingsSinkKeepTheirOwnArrays) {
    std::vector<std::string> outer, inner;
    for (int i = 0; i < 300; ++i) outer.push_back("outer " + std::to_string(i * 7 % 300) + ".jpg");
    for (int i = 0; i < 40; ++i) inner.push_back("in_" + std::to_string(i * 3 % 40));
    for (const auto& [folder, names] : {std::pair{"outer", &outer}, std::pair{"inner", &inner}}) {
        MakeFolder(QString::fromLatin1(folder));
        for (const std::string& n : *names) MakeFile(QString::fromLatin1(folder) + '/' + QString::fromStdString(n));
    }
    const auto namesOf = [](const FolderItem& folder) {
        std::vector<std::string> listed;
        folder.ListEntries(FolderItem::ListDetail::Kinds,
                           [&listed](FolderItem::ListEntry& e, size_t) { listed.push_back(e.item.NameBytes().toStdString()); });
        return listed;
    };
    const std::vector<std::string> expectedOuter = AsciiOrderReference(outer);
    const std::vector<std::string> expectedInner = AsciiOrderReference(inner);

    std::vector<std::string> listedOuter;
    int innerMismatches = 0;
    Item(QStringLiteral("outer")).ListEntries(FolderItem::ListDetail::Kinds, [&](FolderItem::ListEntry& e, size_t) {
        listedOuter.push_back(e.item.NameBytes().toStdString());
        if (namesOf(Item(QStringLiteral("inner"))) != expectedInner) ++innerMismatches;
    });
    EXPECT_EQ(listedOuter, expectedOuter);
    EXPECT_EQ(innerMismatches, 0);
    EXPECT_EQ(namesOf(Item(QStringLiteral("inner"))), expectedInner);
    EXPECT_EQ(namesOf(Item(QStringLiteral("outer"))), expectedOuter);
}

}  // namespace
