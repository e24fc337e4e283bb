#include "platform/KeyMapProbe.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include <xcb/xcb.h>

#include "platform/DisplayConnection.h"

namespace KeyMapProbe {

namespace {

constexpr uint32_t kKeysymSpace = 0x0020;
constexpr uint32_t kKeysymAltLeft = 0xffe9;
constexpr uint32_t kKeysymAltRight = 0xffea;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The two questions of one reading and, once taken, their answers.
struct Asked {
    xcb_connection_t* connection = nullptr;
    uint8_t first = 0;
    xcb_get_keyboard_mapping_cookie_t mappingCookie{};
    xcb_query_keymap_cookie_t keymapCookie{};
    Reply<xcb_get_keyboard_mapping_reply_t> mapping;
    Reply<xcb_query_keymap_reply_t> keymap;
    bool taken = false;
};

// The questions asked ahead (connection null when there are none).
Asked& Ahead() {
    static Asked asked;
    return asked;
}

// Sends both questions; false without a sound X connection.
bool Ask(Asked& asked) {
    xcb_connection_t* connection = DisplayConnection::X11();
    if (!connection) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup || setup->max_keycode < setup->min_keycode) return false;
    asked.connection = connection;
    asked.first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    asked.mappingCookie = xcb_get_keyboard_mapping(connection, asked.first, count);
    asked.keymapCookie = xcb_query_keymap(connection);
    return true;
}

// Waits for the answers once; false when the server gave none.
bool Take(Asked& asked) {
    if (!asked.taken) {
        asked.taken = true;
        asked.mapping.reset(xcb_get_keyboard_mapping_reply(asked.connection, asked.mappingCookie, nullptr));
        asked.keymap.reset(xcb_query_keymap_reply(asked.connection, asked.keymapCookie, nullptr));
    }
    return asked.mapping && asked.keymap;
}

// Drops questions whose answers were never taken (xcb drops those answers as they come).
void Discard(Asked& asked) {
    if (asked.connection && !asked.taken && asked.connection == DisplayConnection::X11()) {
        xcb_discard_reply(asked.connection, asked.mappingCookie.sequence);
        xcb_discard_reply(asked.connection, asked.keymapCookie.sequence);
    }
    asked = Asked{};
}

bool anyDownIn(const Asked& asked, std::initializer_list<uint32_t> keysyms) {
    const uint32_t* mapping = xcb_get_keyboard_mapping_keysyms(asked.mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(asked.mapping.get());
    KeyBits bits {};
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = asked.keymap->keys[i];
    for (const uint32_t keysym : keysyms)
        if (AnyDown(bits, KeyCodesOf(keysym, mapping, length, asked.mapping->keysyms_per_keycode, asked.first)))
            return true;
    return false;
}

bool anyDown(std::initializer_list<uint32_t> keysyms) {
    Asked& ahead = Ahead();
    // Questions asked on a connection that has gone since have no answers to take.
    if (ahead.connection && ahead.connection != DisplayConnection::X11()) ahead = Asked{};
    if (ahead.connection) return Take(ahead) && anyDownIn(ahead, keysyms);
    Asked now;
    return Ask(now) && Take(now) && anyDownIn(now, keysyms);
}

}  // namespace

bool Readable() { return DisplayConnection::X11() != nullptr; }

bool SpaceBarDown() { return anyDown({kKeysymSpace}); }

bool OptionKeyDown() { return anyDown({kKeysymAltLeft, kKeysymAltRight}); }

void AskAhead() {
    Discard(Ahead());
    if (!Ask(Ahead())) return;
    // xcb would keep the questions until the program next waits for an answer.
    xcb_flush(Ahead().connection);
}

void ForgetAhead() { Discard(Ahead()); }

bool AnyDown(const KeyBits& keys, const QList<uint8_t>& keyCodes) {
    for (const uint8_t code : keyCodes)
        if (keys[code / 8] & (1u << (code % 8))) return true;
    return false;
}

QList<uint8_t> KeyCodesOf(uint32_t keysym, const uint32_t* keysyms, int count, int perKeyCode, int minKeyCode) {
    QList<uint8_t> codes;
    if (!keysyms || perKeyCode <= 0 || count <= 0) return codes;
    for (int i = 0; i < count; ++i) {
        const int code = minKeyCode + i / perKeyCode;
        if (code > 255) break;
        if (keysyms[i] == keysym && (codes.isEmpty() || codes.last() != code)) codes.append(uint8_t(code));
    }
    return codes;
}

}  // namespace KeyMapProbe
