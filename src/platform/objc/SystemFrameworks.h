#pragma once
// The classes that come with the system: Foundation ("com.apple.Foundation") and Core Image
// ("com.apple.QuartzCore"). The runtime loads them once, on the first class lookup; nothing
// else calls Load.
namespace SystemFrameworks {
void Load();
}  // namespace SystemFrameworks
