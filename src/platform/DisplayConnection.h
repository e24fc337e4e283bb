#pragma once
// The program's own words with the display server, beside what Qt says to it. On X11 they go
// through Qt's xcb connection; under Wayland, offscreen or with no application there is none, and
// each call here does nothing.
// Main thread.
struct xcb_connection_t;

namespace DisplayConnection {

// Qt's xcb connection when the platform is X11 and the connection is sound, else null.
xcb_connection_t* X11();

// Sends the requests waiting in the connection's buffer to the server now, without waiting for
// any answer. xcb keeps requests until something asks the server for a reply; work the server
// does for them (a new window's pixmap, say) then happens while the program waits for that reply
// instead of beside what the program does meanwhile.
void Flush();

}  // namespace DisplayConnection
