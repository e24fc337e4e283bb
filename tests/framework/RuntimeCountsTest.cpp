// The live-object registry: an object counts once, under the most-derived class that reports,
// through every constructor and its destructor, whatever thread makes or drops it.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Runtime.h"

namespace {
// The class passes itself as the template argument, which is how the registry knows the name to
// count under.
struct RcBase : RuntimeCounted<RcBase> {
    virtual ~RcBase() = default;
    int value = 0;
};
// Two reporting bases sit in one object here, yet it must count once, under RcDerived and not
// under RcBase.
struct RcDerived : RcBase, RuntimeCounted<RcDerived> {};
struct RcSilent : RcDerived {};  // reports nothing of its own: counts as RcDerived
// When the body throws, both bases are already built, so the language runs their destructors but
// not the one of RcThrows. The count has to be undone from there.
struct RcThrows : RcBase, RuntimeCounted<RcThrows> {
    explicit RcThrows(bool fail) {
        if (fail) throw 1;
    }
};
struct RcMember : RuntimeCounted<RcMember> {
    std::vector<int> data{1, 2, 3};
};

// Names are given in full, with the "(anonymous namespace)::" prefix.
int64_t RcCountOf(const char* name) { return Runtime::CountOf(QString::fromLatin1(name)); }
}  // namespace

TEST(RuntimeCounts, EveryKindCountsOnceUnderItsMostDerivedReportingClass) {
    struct Row {
        const char* what;
        std::function<std::shared_ptr<void>()> make;
        // The counts one object of the row adds to RcBase, RcDerived and RcThrows.
        int64_t base, derived, thrower;
    };
    const std::vector<Row> rows = {
        {"base", [] { return std::make_shared<RcBase>(); }, 1, 0, 0},
        {"derived", [] { return std::make_shared<RcDerived>(); }, 0, 1, 0},
        {"silent kind of derived", [] { return std::make_shared<RcSilent>(); }, 0, 1, 0},
        {"reporter beside a base", [] { return std::make_shared<RcThrows>(false); }, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Checks work on differences from these readings, so objects alive elsewhere in the
        // process do not disturb them.
        const int64_t b0 = RcCountOf("(anonymous namespace)::RcBase"), d0 = RcCountOf("(anonymous namespace)::RcDerived"),
                      t0 = RcCountOf("(anonymous namespace)::RcThrows"), all0 = Runtime::ObjectCount();
        {
            // The initializer list copies the shared pointers, not the objects, so exactly three
            // objects exist. For the derived row that means RcBase +0, RcDerived +3 and a total of
            // +3.
            std::vector<std::shared_ptr<void>> three{row.make(), row.make(), row.make()};
            EXPECT_EQ(RcCountOf("(anonymous namespace)::RcBase") - b0, 3 * row.base);
            EXPECT_EQ(RcCountOf("(anonymous namespace)::RcDerived") - d0, 3 * row.derived);
            EXPECT_EQ(RcCountOf("(anonymous namespace)::RcThrows") - t0, 3 * row.thrower);
            EXPECT_EQ(Runtime::ObjectCount() - all0, 3);
        }
        EXPECT_EQ(RcCountOf("(anonymous namespace)::RcBase"), b0);
        EXPECT_EQ(RcCountOf("(anonymous namespace)::RcDerived"), d0);
        EXPECT_EQ(RcCountOf("(anonymous namespace)::RcThrows"), t0);
        EXPECT_EQ(Runtime::ObjectCount(), all0);
    }
}

TEST(RuntimeCounts, CopiesMovesAssignmentsAndFailedConstructionsKeepTheCountTrue) {
    const char* name = "(anonymous namespace)::RcDerived";
    const int64_t before = RcCountOf(name);
    {
        RcDerived a;
        RcDerived b = a;             // copy
        RcDerived c = std::move(a);  // move
        // The moved-from object still lives until the end of the scope, so it counts: a, b and c
        // make 3.
        EXPECT_EQ(RcCountOf(name) - before, 3);
        b = c;             // assignment makes no object
        c = std::move(b);
        EXPECT_EQ(RcCountOf(name) - before, 3);
        std::vector<RcDerived> grown(5);
        grown.resize(40);  // moves on growth
        // Growing from 5 to 40 elements builds new objects in the larger storage and destroys the
        // old ones, so only the final 40 remain: 3 + 40 = 43.
        EXPECT_EQ(RcCountOf(name) - before, 43);
    }
    EXPECT_EQ(RcCountOf(name), before);

    const int64_t throwers = RcCountOf("(anonymous namespace)::RcThrows");
    const int64_t bases = RcCountOf("(anonymous namespace)::RcBase");
    // The exception leaves no object behind, so neither the class nor its already built base may
    // keep a count.
    EXPECT_THROW(RcThrows(true), int);
    EXPECT_EQ(RcCountOf("(anonymous namespace)::RcThrows"), throwers);
    EXPECT_EQ(RcCountOf("(anonymous namespace)::RcBase"), bases);

    const int64_t members = RcCountOf("(anonymous namespace)::RcMember");
    {
        RcMember m;
        RcMember n(std::move(m));
        EXPECT_EQ(RcCountOf("(anonymous namespace)::RcMember") - members, 2);
    }
    EXPECT_EQ(RcCountOf("(anonymous namespace)::RcMember"), members);
}

TEST(RuntimeCounts, ClassCountsListLiveClassesByNameAndAddUpToTheTotal) {
    // Keeps one RcDerived alive, so the list is sure to have a row for it.
    auto keep = std::make_shared<RcDerived>();
    const auto rows = Runtime::ClassCounts();
    int64_t sum = 0;
    bool found = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A class whose objects are all gone must not be listed, so zero is a failure as well.
        EXPECT_GT(rows[i].second, 0) << rows[i].first.toStdString();
        if (i) {
            // Neighbours may compare equal, since names differing only in case have no order here.
            EXPECT_LE(rows[i - 1].first.compare(rows[i].first, Qt::CaseInsensitive), 0);
        }
        sum += rows[i].second;
        found = found || rows[i].first == QLatin1String("(anonymous namespace)::RcDerived");
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(sum, Runtime::ObjectCount());
}

TEST(RuntimeCounts, ObjectsMadeOnOneThreadAndDroppedOnAnotherCountRight) {
    const char* name = "(anonymous namespace)::RcDerived";
    const int64_t before = RcCountOf(name);
    std::vector<std::unique_ptr<RcDerived>> made;
    std::thread maker([&] {
        for (int i = 0; i < 1000; ++i) made.push_back(std::make_unique<RcDerived>());
    });
    maker.join();
    // The join comes first: it ends the maker's writes to the vector and makes them visible here.
    EXPECT_EQ(RcCountOf(name) - before, 1000);
    std::vector<std::thread> droppers;
    for (int t = 0; t < 4; ++t)
        droppers.emplace_back([&, t] {
            // Thread t takes every fourth element from t on, so thread 1 resets 1, 5, 9 up to 997.
            // No element is touched by two threads, so the vector needs no lock and only the
            // registry is under contention.
            for (int i = t; i < 1000; i += 4) made[i].reset();
        });
    for (std::thread& d : droppers) d.join();
    EXPECT_EQ(RcCountOf(name), before);
}
