#pragma once
// Whether a key is held at this moment, asked of the display server itself, so that keys pressed
// before the program had a window count too (the start-up options open while the space bar is
// held at launch, and Option held then turns the debug log on). On X11 the server's key map is
// read through Qt's own connection (QueryKeymap, with the keyboard mapping for the key's key
// codes). Under Wayland, offscreen or with no application, the answer is false: no key is known
// to be down.
// Main thread.
#include <QList>

#include <array>
#include <cstdint>

namespace KeyMapProbe {

// Whether the key map can be read: an X11 display (the readings below answer false elsewhere).
bool Readable();

// The space bar.
bool SpaceBarDown();
// Option: either Alt key.
bool OptionKeyDown();

// Sends the questions a reading asks the server (the key map and the keyboard mapping) now,
// without waiting. The readings that follow answer from what the server gave meanwhile, for the
// moment of this call, until ForgetAhead: for a start-up that reads the keys held at launch while
// the display is still busy with the connection's first requests, whose work the first question
// would otherwise wait for. A key held at launch is held at both moments.
void AskAhead();
// The readings ask the server again from now on.
void ForgetAhead();

// The X server's key map: one bit per key code, key code k at bit (k % 8) of byte k / 8.
using KeyBits = std::array<uint8_t, 32>;
// Whether any of the key codes is down in the map.
bool AnyDown(const KeyBits& keys, const QList<uint8_t>& keyCodes);
// The key codes whose keysym list holds the keysym: `keysyms` holds `perKeyCode` keysyms for each
// key code from `minKeyCode` on.
QList<uint8_t> KeyCodesOf(uint32_t keysym, const uint32_t* keysyms, int count, int perKeyCode, int minKeyCode);

}  // namespace KeyMapProbe
