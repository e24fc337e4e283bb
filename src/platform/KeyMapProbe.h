#pragma once
// Whether a key is held at this moment, asked of the display server itself, so that keys pressed
// before the program had a window count too (the start-up options open while the space bar is
// held at launch). On X11 the server's key map is read through Qt's own connection
// (QueryKeymap, with the keyboard mapping for the key's key codes). Under Wayland, offscreen or
// with no application, the answer is false: no key is known to be down.
// Main thread.
#include <QList>

#include <array>
#include <cstdint>

namespace KeyMapProbe {

// The space bar.
bool SpaceBarDown();

// The X server's key map: one bit per key code, key code k at bit (k % 8) of byte k / 8.
using KeyBits = std::array<uint8_t, 32>;
// Whether any of the key codes is down in the map.
bool AnyDown(const KeyBits& keys, const QList<uint8_t>& keyCodes);
// The key codes whose keysym list holds the keysym: `keysyms` holds `perKeyCode` keysyms for each
// key code from `minKeyCode` on.
QList<uint8_t> KeyCodesOf(uint32_t keysym, const uint32_t* keysyms, int count, int perKeyCode, int minKeyCode);

}  // namespace KeyMapProbe
