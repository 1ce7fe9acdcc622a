// Cabinet parts and coins: room or wall, back wall, body, glass, lever, coin slots,
// cash-out trays, money tray, risk-info panels, the play coin and the coins in the payout
// tray, drawn with the texture, light and stage state the draw order set, and the picking
// of lever, coin slots, cash-out trays and play coin.
#include <algorithm>
#include <cmath>

#include "framework/kx_engine.h"
#include "framework/u_helperfunctions.h"
#include "framework/u_kxmodel.h"
#include "game/u_MainGame.h"
#include "platform/text.h"
#include "shell/u_Variables.h"

namespace {

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Draws the model at position k of a pair of positions; true when the ray hits it there.
bool DrawAtPair(TKXModel* model, const TPositionPair& p, int k) {
  DrawModelAt(model, p.X[k], p.Y[k], p.Z[k], false);
  return ModelHit(model);
}

bool CashOutYawReached() { return std::fabs(CameraSettings.Yaw) >= static_cast<float>(Machine.CashOutYawMin); }

uint8_t RoundAlpha(float a) { return static_cast<uint8_t>(plat::Round(static_cast<double>(a)) & 0xFF); }

}  // namespace

void TMainGame::DrawRoom() { DrawModel(MachineModels.Room, Identity(), false); }

void TMainGame::DrawWall() {
  Engine->SetTexture(0, ShownPicture);  // the wall shows the current full-screen picture
  DrawModel(MachineModels.Room, Identity(), false);
}

void TMainGame::DrawBackWall() { DrawModelAt(MachineModels.Ruckwand, 0, 0, Machine.BackWallZ, Machine.BackAlphaVariant); }

void TMainGame::DrawGlass() {
  DrawModelAt(MachineModels.Glas, 0, 0, Machine.GlassZ, Machine.GlassAlphaVariant);
  if (Machine.SpecialPhase) DrawModel(MachineModels.NoMoreSSP, Identity(), Machine.GlassAlphaVariant);
}

void TMainGame::DrawRiskInfoPanels() {
  SetAtlasCell(86.0f / 512, 1, 265.0f / 512, 0);
  DrawModelAt(MachineModels.EndNudge, -56, 22, Machine.RiskInfoZ[0], false);
  SetAtlasCell(86.0f / 512, 1, 351.0f / 512, 0);
  DrawModelAt(MachineModels.EndNudge, 56, 22, Machine.RiskInfoZ[1], false);
}

void TMainGame::DrawMoneyTray() {
  // The stage-0 transform is off here, so the tray shows the texture as its mesh maps it;
  // the generated tray maps its faces straight onto this region.
  SetAtlasCell(74.0f / 512, 52.0f / 512, 875.0f / 1024, 919.0f / 1024);
  const float* p = Machine.MoneyTrayPos;
  DrawModelAt(MachineModels.Hebel, p[0], p[1], p[2], false);
  if (std::fabs(p[0]) > 1) DrawModelAt(MachineModels.Hebel, -p[0], p[1], p[2], false);
}

void TMainGame::DrawLeverAndCabinet() {
  Machine.LeverHovered = 0;
  DrawModel(MachineModels.Hebel, Identity(), false);
  if (ModelHit(MachineModels.Hebel)) Machine.LeverHovered = 1;
  DrawModel(MachineModels.Automat, Identity(), false);
  if (!Machine.HasDigitDisplay) return;
  Machine.CoinSlotHovered = 0;
  Machine.CashOutHovered = 0;
  if (DrawAtPair(MachineModels.Einwurf, Machine.CoinSlotPos, 0)) Machine.CoinSlotHovered = 1;
  if (std::fabs(Machine.CoinSlotPos.Z[1]) > 1 && DrawAtPair(MachineModels.Einwurf, Machine.CoinSlotPos, 1))
    Machine.CoinSlotHovered = 1;
  // The first tray pays out only while there is credit; the second one always reacts.
  if (DrawAtPair(MachineModels.Cashout, Machine.CashOutPos, 0) && Machine.Credit > 0 && CashOutYawReached())
    Machine.CashOutHovered = 1;
  if (Machine.CashOutPos.Z[1] > 0 && DrawAtPair(MachineModels.Cashout, Machine.CashOutPos, 1) && CashOutYawReached())
    Machine.CashOutHovered = 1;
}

void TMainGame::DrawSlotsAndCashout() {
  Machine.CoinSlotHovered = 0;
  if (DrawAtPair(MachineModels.Einwurf, Machine.CoinSlotPos, 0)) Machine.CoinSlotHovered = 1;
  if (std::fabs(Machine.CoinSlotPos.Z[1]) > 1 && DrawAtPair(MachineModels.Einwurf, Machine.CoinSlotPos, 1))
    Machine.CoinSlotHovered = 1;
  Machine.CashOutHovered = 0;
  if (DrawAtPair(MachineModels.Cashout, Machine.CashOutPos, 0) && CashOutYawReached()) Machine.CashOutHovered = 1;
  if (Machine.CashOutPos.Z[1] > 0 && DrawAtPair(MachineModels.Cashout, Machine.CashOutPos, 1) && CashOutYawReached())
    Machine.CashOutHovered = 1;
  DrawModel(MachineModels.Automat, Identity(), false);
}

void TMainGame::DrawPlayCoin() {
  TKXModel* coin = MachineModels.PlayCoin;
  if (Machine.HasDigitDisplay) {
    // The coin-insert animation: from the frame the coin routine set up to 100, then at rest.
    if (Machine.PlayCoinFrame > 0.5f) {
      Machine.PlayCoinFrame += Engine->FrameDelta * 250;
      if (Machine.PlayCoinFrame > 100) Machine.PlayCoinFrame = 0;
    } else {
      Machine.PlayCoinFrame = 0;
    }
    if (coin) coin->SetFrame(Machine.PlayCoinFrame);
    DrawModel(coin, Identity(), false);
    return;
  }
  if (Machine.GameState < 20) {
    if (coin) coin->SetFrame(Machine.LeverFrame);
    DrawModel(coin, Identity(), false);
  } else if (Machine.GameState == 70) {
    if (coin) coin->SetFrame(0);
    SetMaterialColor(255, 255, 255, RoundAlpha(Machine.WinFade));
    DrawModel(coin, Identity(), true);
  }
  Machine.PlayCoinHovered = Machine.GameState == 5 && ModelHit(coin) ? 1 : 0;
}

void TMainGame::DrawTrayCoins() {
  if (Machine.TrayCount == 0) return;
  SetMaterialColor(255, 255, 255, RoundAlpha(Machine.TrayAlpha));
  if (Machine.HasDigitDisplay) SetAtlasCell(0.2176563f, 0.2176563f, 0.6704688f, 0.0025f);
  const float limit = Machine.TrayArea[4], base = Machine.TrayArea[5];
  const int count = std::min<int>(Machine.TrayCount, 255);  // the coin arrays hold 255
  for (int i = 1; i <= count; ++i) {
    const float h = 0.5f * static_cast<float>(i) + base;
    if (!(limit > h)) continue;
    D3DXMATRIX m;
    BuildWorldMatrix(m, Machine.TrayCoinX[i], h, Machine.TrayCoinZ[i], 0, Machine.TrayCoinTurn[i], 0);
    DrawModel(MachineModels.Coin, m, true);
  }
}
