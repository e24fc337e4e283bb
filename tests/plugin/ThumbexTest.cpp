#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "ThumbexPool.h"
#include "ThumbexWait.h"
#include "ThumbnailFiles.h"
#include "framework/PluginHost.h"
#include "platform/CFTypes.h"
#include "platform/CGImage.h"
#include "platform/OSLib.h"

namespace {

using MethodFn = void* (*)(void* url, int32_t maxThumbnailSize);
const QByteArray kDeclaration = "bgQLThumbnailImageCreate( url as Ptr, maxThumbnailSize as Integer) As Ptr";

// Thumbex loaded once for the suite through a host of the tests' own, from a plug-ins folder
// holding a copy of the built library; the pictures in a folder beside it.
class ThumbexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRA_THUMBEX), s_dir->filePath(QStringLiteral("libThumbex.so"))));
        s_host = new PluginHost(s_dir->path());
        ASSERT_TRUE(s_host->Load(QStringLiteral("libThumbex.so")));
        const PluginHost::Method* method = s_host->FindMethod("bgQLThumbnailImageCreate");
        ASSERT_NE(method, nullptr);
        s_method = reinterpret_cast<MethodFn>(method->function);
        // The 24-megapixel photo that the wait and the threads share.
        s_large = ThumbnailFiles::Write(*s_dir, QStringLiteral("large.jpg"),
                                        ThumbnailFiles::JpegBytes(ThumbnailFiles::QuadrantPicture(6000, 4000), false));
    }
    static void TearDownTestSuite() {
        // The library stays loaded for the run; its host and files go.
        delete s_host;
        delete s_dir;
        s_host = nullptr;
        s_dir = nullptr;
    }

    // The method called as a script host calls it: a URL object it owns, an image it releases.
    static QImage Call(const FolderItem& file, int32_t size) {
        CFURL* url = file.IsNull() ? nullptr : CFURLCreateFromFolderItem(file);
        auto* image = static_cast<CGImage*>(s_method(url, size));
        if (url) OSLib::CFRelease(url);
        if (!image) return QImage();
        QImage pixels = image->Image().copy();
        OSLib::CFRelease(image);
        return pixels;
    }

    static QTemporaryDir* s_dir;
    static PluginHost* s_host;
    static MethodFn s_method;
    static FolderItem s_large;
};
QTemporaryDir* ThumbexTest::s_dir = nullptr;
PluginHost* ThumbexTest::s_host = nullptr;
MethodFn ThumbexTest::s_method = nullptr;
FolderItem ThumbexTest::s_large;

TEST_F(ThumbexTest, TheEntryRegistersVersion9ThenTheOneMethod) {
    const PluginHost::Plugin* plugin = s_host->Find(QStringLiteral("libThumbex.so"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 9);
    ASSERT_EQ(plugin->methods.size(), 1u);
    EXPECT_EQ(plugin->methods[0].declaration, kDeclaration) << "byte for byte";
    EXPECT_EQ(plugin->methods[0].setter, nullptr);
    EXPECT_EQ(plugin->methods[0].flags, 0u);
    EXPECT_EQ(plugin->calls, (std::vector<QByteArray>{"resolve RegisterPluginVersion", "RegisterPluginVersion 9",
                                                      "resolve PluginRegisterMethod",
                                                      "PluginRegisterMethod " + kDeclaration}));
}

TEST_F(ThumbexTest, AHostWithoutTheVersionRegistrationGetsNothing) {
    // Another copy: a library loads once per file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRA_THUMBEX), s_dir->filePath(QStringLiteral("libThumbexB.so"))));
    PluginHost host(s_dir->path(), {PluginHost::kPluginRegisterMethod, PluginHost::kPluginYield});
    ASSERT_TRUE(host.Load(QStringLiteral("libThumbexB.so")));
    const PluginHost::Plugin* plugin = host.Find(QStringLiteral("libThumbexB.so"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 0);
    EXPECT_TRUE(plugin->methods.empty());
    EXPECT_EQ(plugin->calls, (std::vector<QByteArray>{"resolve RegisterPluginVersion"}));
}

TEST_F(ThumbexTest, PicturesComeBackWithinTheSizeAndOthersAsNull) {
    const QImage picture = ThumbnailFiles::QuadrantPicture(400, 200);
    const FolderItem jpeg = ThumbnailFiles::Write(*s_dir, QStringLiteral("a.jpg"), ThumbnailFiles::JpegBytes(picture, true));
    const FolderItem png = ThumbnailFiles::Write(*s_dir, QStringLiteral("b.png"), ThumbnailFiles::PngBytes(picture));
    const FolderItem data = ThumbnailFiles::Write(*s_dir, QStringLiteral("c.xyz"), QByteArray(4096, '\x5a'));
    struct Case {
        const char* what;
        FolderItem file;
        int32_t size;
        QSize want;  // empty: null
    };
    const std::vector<Case> cases = {
        {"progressive JPEG", jpeg, 64, QSize(64, 32)},
        {"PNG", png, 100, QSize(100, 50)},
        {"never enlarged", png, 1000, QSize(400, 200)},
        {"a type nothing handles", data, 64, QSize()},
        {"a missing file", FolderItem(s_dir->filePath(QStringLiteral("missing.jpg"))), 64, QSize()},
        {"a folder", FolderItem(s_dir->path()), 64, QSize()},
        {"size 0", jpeg, 0, QSize()},
        {"a negative size", jpeg, -5, QSize()},
        {"no URL", FolderItem(), 64, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = Call(c.file, c.size);
        if (c.want.isEmpty()) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.want);
        EXPECT_TRUE(ThumbnailFiles::Near(image.pixel(2, 2), ThumbnailFiles::kA)) << "upright, top left quadrant";
    }
}

TEST_F(ThumbexTest, TheWaitYieldsToTheHostWhileALargePictureDecodes) {
    // A PNG is decoded whole, in many of the wait's 1 ms passes however fast the machine; a large
    // JPEG is reduced while it decodes and could end within the ten passes before a yield.
    const FolderItem large = ThumbnailFiles::Write(*s_dir, QStringLiteral("large.png"),
                                                   ThumbnailFiles::PngBytes(ThumbnailFiles::QuadrantPicture(3000, 2000)));
    std::atomic<int> yields{0};
    const std::function<void()> previous = PluginHost::SetYield([&yields] { yields.fetch_add(1); });
    const QImage image = Call(large, 256);
    PluginHost::SetYield(previous);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 256);
    EXPECT_NEAR(image.height(), 171, 1);
    EXPECT_GT(yields.load(), 0);
    image.save(QStringLiteral(TAVRA_SCREENS_DIR "/thumbex.png"));
}

TEST_F(ThumbexTest, EightHostThreadsCallAtOnce) {
    std::vector<QSize> sizes(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &sizes] { sizes[size_t(i)] = Call(s_large, 64 + 16 * i).size(); });
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 8; ++i) {
        const int side = 64 + 16 * i;
        EXPECT_EQ(sizes[size_t(i)].width(), side) << i;
        EXPECT_LE(sizes[size_t(i)].height(), side) << i;
    }
}

// The wait on its own, with a job the test finishes after a chosen number of passes.
TEST(ThumbexWait, TheHostGetsATurnOnEveryTenthPass) {
    struct Case {
        int32_t finishAfter;  // 0: done before the first pass
        int32_t yields;
    };
    const std::vector<Case> cases = {{0, 0}, {1, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {25, 2}};
    static std::atomic<int> hostYields{0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finishAfter);
        hostYields = 0;
        Thumbex::CallState state;
        if (c.finishAfter == 0) state.Finish(nullptr);
        int32_t lastPass = 0;
        const int32_t yields = Thumbex::Wait(state, [] { hostYields.fetch_add(1); }, [&](int32_t pass) {
            lastPass = pass;
            if (pass == c.finishAfter) state.Finish(nullptr);
        });
        EXPECT_EQ(yields, c.yields);
        EXPECT_EQ(hostYields.load(), c.yields);
        EXPECT_EQ(lastPass, c.finishAfter);
    }
}

TEST(ThumbexWait, AJobFinishingOnAnotherThreadEndsThePassAtOnceAndHandsOverItsResult) {
    auto state = std::make_shared<Thumbex::CallState>();
    CGImage* image = CGImageCreateWithQImage(QImage(4, 4, QImage::Format_ARGB32));
    std::thread job([state, image] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        state->Finish(image);
        // The job still holds the state after the caller has gone.
    });
    Thumbex::Wait(*state, nullptr);
    EXPECT_EQ(state->result, image);
    state.reset();
    job.join();
    OSLib::CFRelease(image);
}

// A worker that could not be started (the system's thread limit) is not counted, and a job that
// no worker would ever run is dropped at once with a failure, its captures given back.
TEST(ThumbexPool, AJobNoWorkerCanRunFailsAtOnceAndTheCountStaysTrue) {
    int tries = 0;
    Thumbex::Pool pool(4, [&](std::function<void()>) {
        ++tries;
        return false;
    });
    auto held = std::make_shared<int>(0);
    bool ran = false;
    EXPECT_FALSE(pool.Post([held, &ran] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(pool.Threads(), 0);
    // The next post tries to start a worker again instead of waiting on one that never came.
    EXPECT_FALSE(pool.Post([] {}));
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(pool.Threads(), 0);
}

TEST(ThumbexPool, AJobQueuedBehindARunningWorkerRunsWhenNoSecondWorkerCanStart) {
    int starts = 0;
    Thumbex::Pool pool(2, [&](std::function<void()> work) {
        if (++starts > 1) return false;
        std::thread(std::move(work)).detach();
        return true;
    });
    // The promises live in the jobs too: a worker may still be inside set_value when the wait ends.
    auto release = std::make_shared<std::promise<void>>();
    auto firstStarted = std::make_shared<std::promise<void>>();
    auto secondRan = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::future<void> started = firstStarted->get_future();
    std::future<void> second = secondRan->get_future();
    ASSERT_TRUE(pool.Post([firstStarted, released] {
        firstStarted->set_value();
        released.wait();
    }));
    started.wait();
    // The one worker is busy: a second cannot be made, the job waits for the first.
    EXPECT_TRUE(pool.Post([secondRan] { secondRan->set_value(); }));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(pool.Threads(), 1);
    release->set_value();
    second.wait();
    EXPECT_EQ(pool.Threads(), 1);
}

}  // namespace
