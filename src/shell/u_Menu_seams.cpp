// Empty stand-ins for routines of other units that are not built yet.
#include "shell/u_Menu.h"

void TMenu::UpdateLineHover() {}  // seam
void TMenu::HandleLineClick() {}  // seam
void TMenu::LoadSettings() {}  // seam
void TMenu::LoadDataLists() {}  // seam
void TMenu::LoadSounds() {}  // seam
void TMenu::DrawLines() {}  // seam
void TMenu::DrawHintLines() {}  // seam
void TMenu::DrawFps() {}  // seam
