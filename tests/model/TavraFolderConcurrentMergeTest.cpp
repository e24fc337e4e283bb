#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "model/TavraFolder.h"
#include "support/Sandbox.h"
#include "TavraFolderTestSupport.h"

namespace {

QString FileName(int n) { return QStringLiteral("f%1.txt").arg(n, 4, 10, QLatin1Char('0')); }

// Each listed file exactly once: no path twice, none missing, nothing else.
void ExpectEachFileOnce(TavraFolder& folder, int files) {
    const QStringList names = Names(folder);
    QSet<QString> seen;
    for (const QString& name : names) {
        EXPECT_FALSE(seen.contains(name)) << "twice: " << name.toStdString();
        seen.insert(name);
    }
    EXPECT_EQ(names.size(), files);
    for (int n = 0; n < files; ++n) EXPECT_TRUE(seen.contains(FileName(n))) << "missing: " << FileName(n).toStdString();
}

struct ConcurrentCase {
    const char* name;
    // What each of the two threads does to the folder, once per round.
    std::function<void(TavraFolder&)> merge;
};

// Two threads merge the same listed folder at once, round after round, while files come in
// between the rounds and (for Update) during them. Afterwards, and after one more quiet
// Update, every file stands in the folder once.
TEST(TavraFolderConcurrentMerge, TwoMergesAtOnceListEachFileOnce) {
    const std::vector<ConcurrentCase> cases = {
        {"the change re-listing itself", [](TavraFolder& f) { static_cast<ProbeFolder&>(f).OnChanged(); }},
        {"Update", [](TavraFolder& f) { f.Update(); }},
    };
    for (const ConcurrentCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        int files = 0;
        for (; files < 40; ++files) box.MakeFile(FileName(files));
        const auto folder = std::make_shared<ProbeFolder>(box.Root());
        ASSERT_EQ(folder->Count(), files);
        for (int round = 0; round < 25; ++round) {
            for (int k = 0; k < 4; ++k) box.MakeFile(FileName(files++));
            std::latch start(3);
            std::vector<std::thread> mergers;
            for (int t = 0; t < 2; ++t)
                mergers.emplace_back([&] {
                    start.arrive_and_wait();
                    c.merge(*folder);
                });
            // A file made while the merges run: either merge may find it, neither may add it twice.
            start.arrive_and_wait();
            box.MakeFile(FileName(files++));
            for (std::thread& m : mergers) m.join();
        }
        folder->Update();
        ExpectEachFileOnce(*folder, files);
    }
}

}  // namespace
