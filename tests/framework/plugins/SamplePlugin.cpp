// A small plug-in for the plug-in host's tests: registers version 3 and two methods, or, built
// with SAMPLE_NO_ENTRY, exports no entry at all.
#include "framework/PluginHost.h"

#ifndef SAMPLE_NO_ENTRY
namespace {
int Alpha(int value) { return value + 1; }
void* Beta() { return nullptr; }
const PluginMethodDefinition kAlpha = {reinterpret_cast<void*>(&Alpha), nullptr, "Alpha( value as Integer) As Integer", 0};
const PluginMethodDefinition kBeta = {reinterpret_cast<void*>(&Beta), nullptr, "  Beta () As Ptr", 1};
}  // namespace

extern "C" __attribute__((visibility("default"))) void TavraPluginMain(PluginResolver resolver) {
    using Version = void (*)(int32_t);
    using Register = void (*)(const PluginMethodDefinition*);
    auto version = reinterpret_cast<Version>(resolver("RegisterPluginVersion"));
    auto registerMethod = reinterpret_cast<Register>(resolver("PluginRegisterMethod"));
    // A name no host offers.
    if (resolver("NoSuchHostFunction")) return;
    if (version) version(3);
    if (registerMethod) {
        registerMethod(&kAlpha);
        registerMethod(&kBeta);
    }
}
#else
extern "C" __attribute__((visibility("default"))) int SampleNotAnEntry() { return 0; }
#endif
