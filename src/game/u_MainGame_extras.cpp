// Extra parts: the machine-specific meshes of the money cabinets (bonus lamps, feature
// counter, ladder indicator lamps), drawn by their kind.
#include "game/u_MainGame.h"

// Filled in with the Extra parts; called from its place in DrawMachine.
void TMainGame::DrawExtras() {}
