// Menu routines the screens call, filled in by their units.
#include "shell/u_MenuText.h"

void TMenuText::ShowScreenBackground() {}  // seam
void TMenuText::ShowHints() {}  // seam
