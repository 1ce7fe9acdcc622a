// Credit and counter displays: digit panels, rollers, drum and the classic counter, which
// move the shown credit and special games toward their targets and draw them.
#include "game/u_MainGame.h"

// Filled in with the displays; each is called from its place in DrawMachine.
void TMainGame::DrawCreditDisplay() {}
void TMainGame::DrawStakeDigits() {}
void TMainGame::DrawCounterDigits() {}
void TMainGame::DrawCreditRollers() {}
void TMainGame::DrawSpecialGameDrum() {}
void TMainGame::DrawSpecialGameRollers() {}
void TMainGame::DrawCreditCounters() {}
