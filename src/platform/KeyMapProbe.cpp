#include "platform/KeyMapProbe.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace KeyMapProbe {

namespace {

constexpr uint32_t kKeysymSpace = 0x0020;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* x11Connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool keysymDown(uint32_t keysym) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || xcb_connection_has_error(connection)) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup || setup->max_keycode < setup->min_keycode) return false;
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    const xcb_get_keyboard_mapping_cookie_t mappingCookie = xcb_get_keyboard_mapping(connection, first, count);
    const xcb_query_keymap_cookie_t keymapCookie = xcb_query_keymap(connection);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(connection, mappingCookie, nullptr));
    Reply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(connection, keymapCookie, nullptr));
    if (!mapping || !keymap) return false;
    const QList<uint8_t> codes = KeyCodesOf(keysym, xcb_get_keyboard_mapping_keysyms(mapping.get()),
                                            xcb_get_keyboard_mapping_keysyms_length(mapping.get()),
                                            mapping->keysyms_per_keycode, first);
    KeyBits bits {};
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = keymap->keys[i];
    return AnyDown(bits, codes);
}

}  // namespace

bool SpaceBarDown() { return keysymDown(kKeysymSpace); }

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
