#pragma once
// The start-up options: whether they were asked for, the dialog, and carrying out its choice
// before any module starts.
//   0  start normally
//   1  reset the settings: the settings folder goes to the trash (else it is renamed aside with
//      a time stamp in its own folder); nothing is deleted for good and no link is followed (a
//      settings folder that is a link is moved as the link). Start-up then makes fresh settings.
//   2  uninstall: after the question, the settings folder and the user's library overlay go to
//      the trash and the program quits. The program's own files are never touched: the user is
//      told to remove the program through the package manager or by hand.
//   3  debugging aids: the debug log writes its rows, managed pictures are counted in the debug
//      registry, and the memory and disk cache window opens.
//  -1  quit before anything starts.
// The caller (the application's start-up) ends the program with exit code 0 on Quit, before any
// module is started and without saving any setting.
// Main thread only.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/FolderItem.h"

enum class OpeningOutcome { GoOn, Quit };

// True when the arguments (the program's name first) hold "--startup-options" or the space key
// is down.
bool OpeningOptionRequested(const QStringList& args);

// Shows the dialog modally, reads its choice and carries it out.
OpeningOutcome RunOpeningOption();

// Carries out a choice of the dialog; any other value starts normally.
OpeningOutcome CarryOutOpeningOption(int32_t result);

namespace OpeningOptionSeams {
// Whether the space key is down at launch. The default reads the X server's key map
// (KeyMapProbe::SpaceBarDown) and answers false under Wayland or offscreen, where only
// "--startup-options" opens the dialog. Returns the previous probe; an empty one puts the
// default back.
using SpaceProbe = std::function<bool()>;
SpaceProbe SetSpaceProbe(SpaceProbe probe);
// The move to the trash (FileAction::MoveFilesToTrash by default: 0 when every item went).
using Trasher = std::function<int32_t(const std::vector<FolderItem>&)>;
Trasher SetTrasher(Trasher trasher);
}  // namespace OpeningOptionSeams
