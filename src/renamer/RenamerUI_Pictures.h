#pragma once
// The renamer windows' icons by error type: the 16-pixel list icons and the message-area icons.
// Types 1, 2 and 3 give information, warning and stop; any other the no-error icon. A null pixmap
// when the picture cannot be loaded. Main thread.
#include <QPixmap>

namespace RenamerUI_Pictures {
QPixmap Small(int type);
// Fitted into 32 by 32, proportions kept, never enlarged.
QPixmap Large(int type);
}  // namespace RenamerUI_Pictures
