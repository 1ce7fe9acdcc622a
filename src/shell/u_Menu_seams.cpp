// Menu routines the screens and their clicked lines call, filled in by their units.
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"

void TMenuText::ShowScreenBackground() {}        // seam
void TMenuText::ShowHints() {}                   // seam
void TMenu::PlayMusicTrack(uint8_t Track) {}     // seam
