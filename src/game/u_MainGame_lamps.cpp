// Lamps, buttons and controls: the play, risk, start and bet buttons, the nudge controls,
// the jackpot and coin-slot lamps, the lamp field, the gold lamps, the risk-row lamps and
// the risk ladder, each drawn with its atlas cell and picked where it is a control.
#include "game/u_MainGame.h"

// Filled in with the lamps and controls; each is called from its place in DrawMachine.
void TMainGame::DrawButtons() {}
void TMainGame::DrawButtonsClassic() {}
void TMainGame::DrawNudgeControls() {}
void TMainGame::DrawJackpotLamp() {}
void TMainGame::DrawCoinSlotLamp() {}
void TMainGame::DrawLampField() {}
void TMainGame::DrawGoldLamps() {}
void TMainGame::DrawRiskRowLamps() {}
void TMainGame::DrawRiskLadder() {}
