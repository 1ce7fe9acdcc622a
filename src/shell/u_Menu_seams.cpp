// Menu routines the game frames and the screens call, filled in by their units.
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"

void TMenu::DrawLines() {}        // seam
void TMenu::DrawHintLines() {}    // seam
void TMenu::DrawFps() {}          // seam
void TMenuText::ShowScreenBackground() {}  // seam
void TMenuText::ShowHints() {}  // seam
