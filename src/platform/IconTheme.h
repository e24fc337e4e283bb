#pragma once
// Icons of the desktop's icon theme, as Qt's icon loader finds them. The loader reads the theme's
// index files (the theme's and those it inherits: hicolor's alone is 55 KB, read through QSettings)
// at the first themed icon asked for, which on a desktop was 4 to 5 ms of the first window's
// making on the main thread. ReadAhead starts that reading, with the icons named, on a thread of
// its own once the application object is made. The loader serves one thread at a time: every
// themed icon the program asks for goes through here and waits for the reading first (the
// application's style and the shared file icon provider, through which Qt's own widgets ask, wait
// too). Then the loader is the main thread's.
#include <QIcon>
#include <QString>
#include <QStringList>

namespace IconTheme {

// Main thread, with the application object made: starts reading the theme and these icons, unless
// a reading is under way or no theme is set. The theme's name and search paths are taken here.
void ReadAhead(const QStringList& names);
// Until the reading has ended (at once where none is under way). Any thread but the reading's.
void Wait();
// Whether a reading has started that no Wait has seen end (a Wait would wait for it).
bool ReadingAhead();

// QIcon::fromTheme and QIcon::themeName, once the reading has ended.
QIcon FromTheme(const QString& name);
QString Name();

}  // namespace IconTheme
