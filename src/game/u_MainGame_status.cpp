// Help and status lines, bet coin and coin pile.
#include "game/u_MainGame.h"

// Filled in with the bet-coin cell; called from its place in DrawMachine.
void TMainGame::SetBetCoinTexture() {}
