#include "shell/u_MenuText.h"

// Filled in with the screens and their texts.
void TMenuText::BuildScreen(bool ScreenChanged) {}
