#pragma once
// The preferences window behind commands' PreferencesService: "環境設定..." shows the one window
// (WinAppPref::ShowAppPref). prefswindow::InstallServices puts it in. Main thread only.
#include "commands/PreferencesService.h"

class PrefsWindowServices : public PreferencesService {
public:
    void ShowAppPref() override;
};
