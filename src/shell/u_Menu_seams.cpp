// Menu routines the game frames call, filled in by their units.
#include "shell/u_Menu.h"

void TMenu::DrawLines() {}        // seam
void TMenu::DrawHintLines() {}    // seam
void TMenu::UpdateLineHover() {}  // seam
void TMenu::HandleLineClick() {}  // seam
void TMenu::DrawFps() {}          // seam
