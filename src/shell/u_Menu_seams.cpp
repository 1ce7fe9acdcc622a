// Menu routines the game frames call, filled in by their units.
#include "shell/u_Menu.h"

void TMenu::UpdateLineHover() {}  // seam
void TMenu::HandleLineClick() {}  // seam
