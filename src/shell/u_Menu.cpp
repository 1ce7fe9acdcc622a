#include "shell/u_Menu.h"

// Filled in with the settings file and display mode.
void TMenu::ReadStartupSettings() {}
void TMenu::SaveSettings() {}
void TMenu::ApplyDisplayMode(const std::string& Code, bool Force) {}


// Filled in with the data lists and background music.
void TMenu::UpdateMusic() {}
