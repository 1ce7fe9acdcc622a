// Routines of other units that the game calls before they are filled in.
#include "game/u_MainGame.h"

void TMainGame::ApplySymbolFeature() {}                 // seam
void TMainGame::UpdateSpecialGameLamps(bool UseTarget) {}  // seam
