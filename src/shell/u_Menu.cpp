#include "shell/u_Menu.h"

// Filled in with the start-up loading and exit pictures.
void TMenu::StartupFrame() {}
void TMenu::ExitPicturesFrame() {}

// Filled in with the menu frame.
void TMenu::MenuFrame() {}
