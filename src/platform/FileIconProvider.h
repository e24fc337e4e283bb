#pragma once
// The platform's file icon provider, one for the program. Qt's provider keeps each of the style's
// standard icons (file, folder, home, drive...) once it has made it, and making one reads and
// decodes every size's PNG file of the icon (six files for a folder); a provider made for each
// request pays that every time. Its answers are Qt's own: the platform theme's icon of the entry,
// else the style's icon of its kind. Main thread only (the style's icons are pixmaps).
class QFileIconProvider;

namespace FileIconProvider {
const QFileIconProvider& Shared();
// The next Shared() makes a new provider, which makes its icons again (after the style or the icon
// theme changed).
void Forget();
}  // namespace FileIconProvider
