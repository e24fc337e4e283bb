#pragma once
// The picture menu's editing commands and the kind of step each builds, for both kinds of window:
// a command is offered only while the installed step factory (PicEditStepFactory) offers its kind,
// so that a step not built yet never reaches a picture or a file. The enabling pass applies this
// last, after the window's own rules (DisableUnbuilt).
//
// Threads: main thread only.
#include <QString>

#include <optional>

#include "commands/PicEditStepFactory.h"

class MenuBar;

namespace PicEditCommands {
// The kind of step the command of that menu name builds ("MPicRefH", "MPicFilterItem",
// "MPicCIGaussianBlur"..., letter case ignored); nothing for a name that builds no step.
std::optional<PicEditStepFactory::Kind> KindOf(const QString& menuName);
// Whether the command is offered: it builds no step, or the installed factory offers its kind.
bool IsOffered(const QString& menuName);
// Disables every editing item of the bar whose kind the factory does not offer.
void DisableUnbuilt(MenuBar& bar);
}  // namespace PicEditCommands
