// The font configuration read ahead: started once however often it is asked, and waited for from
// several threads at once (each returns once the reading has ended; none joins it twice); the
// configuration it read is the one fontconfig then serves.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <thread>
#include <vector>

#include "platform/FontConfigWarmUp.h"

namespace {

TEST(FontConfigWarmUpTest, StartsOnceAndIsWaitedForFromManyThreads) {
    FontConfigWarmUp::Wait();  // nothing started: returns at once
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            FontConfigWarmUp::Start();
            FontConfigWarmUp::Wait();
        });
    for (std::thread& t : threads) t.join();
    FontConfigWarmUp::Start();  // after the reading: nothing more
    FontConfigWarmUp::Wait();
    FcConfig* const config = FcConfigGetCurrent();
    ASSERT_NE(config, nullptr);
    FcFontSet* const fonts = FcConfigGetFonts(config, FcSetSystem);
    ASSERT_NE(fonts, nullptr) << "the configuration read has the system's fonts";
    EXPECT_GT(fonts->nfont, 0);
}

}  // namespace
