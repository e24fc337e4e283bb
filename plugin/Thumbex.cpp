// Thumbex: a plug-in that gives script hosts one global method, bgQLThumbnailImageCreate, which
// makes a file's thumbnail on the library's own workers while the calling thread waits and
// keeps handing the host its turn.
#include <atomic>
#include <cstdint>
#include <memory>

#include "ThumbexPool.h"
#include "ThumbexWait.h"
#include "framework/PluginHost.h"
#include "imaging/QuickLookThumbnail.h"
#include "platform/CFTypes.h"
#include "platform/OSLib.h"

#define THUMBEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kPluginVersion = 9;

using RegisterVersionFn = void (*)(int32_t);
using RegisterMethodFn = void (*)(const PluginMethodDefinition*);
using YieldFn = void (*)();

std::atomic<PluginResolver> g_resolver{nullptr};
std::atomic<RegisterMethodFn> g_registerMethod{nullptr};
std::atomic<YieldFn> g_yield{nullptr};
std::atomic<bool> g_yieldLooked{false};

// The host's yield, looked up on first use and remembered; null when the host has none.
YieldFn HostYield() {
    if (!g_yieldLooked.load(std::memory_order_acquire)) {
        PluginResolver resolver = g_resolver.load(std::memory_order_acquire);
        g_yield.store(resolver ? reinterpret_cast<YieldFn>(resolver("PluginYield")) : nullptr,
                      std::memory_order_release);
        g_yieldLooked.store(true, std::memory_order_release);
    }
    return g_yield.load(std::memory_order_acquire);
}

void* bgQLThumbnailImageCreate(void* url, int32_t maxThumbnailSize) {
    auto* fileURL = static_cast<CFURL*>(url);
    // Nothing to wait for: no job is queued for a call that can only answer null.
    if (!fileURL || maxThumbnailSize < 1) return nullptr;
    if (CFGetTypeID(fileURL) != kCFURLTypeID) return nullptr;
    const FolderItem file = OSLib::LocalFileOfURL(fileURL);
    const std::optional<FolderItem::Stat> info = file.IsNull() ? std::nullopt : file.Info();
    if (!info || info->directory) return nullptr;

    auto state = std::make_shared<Thumbex::CallState>();
    const float side = float(maxThumbnailSize);
    // The job keeps the URL alive itself: it may still be ending when the caller has returned.
    fileURL->Retain();
    const bool posted = Thumbex::Post([state, fileURL, side] {
        CGImage* image = OSLib::QLThumbnailImageCreate(nullptr, fileURL, OSLib::CGSize{side, side}, nullptr);
        OSLib::CFRelease(fileURL);
        state->Finish(image);
    });
    // No worker could be started (the system's thread limit): the call fails, as for a file that
    // gives no thumbnail, and the dropped job never ran, so the URL's hold is given back here.
    if (!posted) {
        OSLib::CFRelease(fileURL);
        return nullptr;
    }
    Thumbex::Wait(*state, HostYield());
    return state->result;
}

const PluginMethodDefinition kMethod = {
    reinterpret_cast<void*>(&bgQLThumbnailImageCreate), nullptr,
    "bgQLThumbnailImageCreate( url as Ptr, maxThumbnailSize as Integer) As Ptr", 0};

}  // namespace

THUMBEX_EXPORT void PluginEntry() {
    RegisterMethodFn registerMethod = g_registerMethod.load(std::memory_order_acquire);
    if (!registerMethod) {
        PluginResolver resolver = g_resolver.load(std::memory_order_acquire);
        if (!resolver) return;
        registerMethod = reinterpret_cast<RegisterMethodFn>(resolver("PluginRegisterMethod"));
        g_registerMethod.store(registerMethod, std::memory_order_release);
    }
    if (registerMethod) registerMethod(&kMethod);
}

THUMBEX_EXPORT void TavraPluginMain(PluginResolver resolver) {
    g_resolver.store(resolver, std::memory_order_release);
    if (!resolver) return;
    // A host without the version registration gets nothing: it could not call what it lacks.
    auto registerVersion = reinterpret_cast<RegisterVersionFn>(resolver("RegisterPluginVersion"));
    if (!registerVersion) return;
    registerVersion(kPluginVersion);
    PluginEntry();
}
