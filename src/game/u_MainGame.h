// The slot machine: one class, TMainGame, spread over u_MainGame_<concern>.cpp files.
#pragma once
#include <cstdint>
#include <string>

#include "framework/u_kxmodel.h"
#include "platform/dx_math.h"

class TMainGame {
 public:
  // Machine state file: Read True reads the selected machine's state, False writes it.
  void MachineStateFile(bool Read);
  // Hiscore file (u_MainGame_statefiles.cpp): Read True reads, False writes the selected
  // machine's hiscore when a new one was set; both set Text to the hiscore text.
  void HiscoreFile(bool Read, std::string& Text);
  // Called once at shutdown before the models are freed; does nothing.
  void ReleaseResources();
  // The frames of the play, likelihood and simulation phases.
  void FramePlay();
  void FrameLikelihood();
  void FrameSimulation();

  // Machine assets (u_MainGame_assets.cpp): the selected machine's textures and meshes by
  // cabinet family, and its 23 sounds in slots 8 to 30.
  void LoadMachineAssets(bool LoadTextures, bool LoadMeshes);
  void LoadMachineSounds();

  // Machine drawing (u_MainGame_drawing.cpp): the whole machine in its fixed order, the
  // reels, discs and cylinders, and the damped bounce of a stopped reel or disc (degrees).
  void DrawMachine();
  void DrawReels();
  void DrawDiscs();
  void DrawCylinderReels();
  float ReelBounceOffset(uint8_t Reel);

  // Lamps, buttons and controls (u_MainGame_lamps.cpp).
  void DrawButtons();
  void DrawButtonsClassic();
  void DrawNudgeControls();
  void DrawJackpotLamp();
  void DrawCoinSlotLamp();
  void DrawLampField();
  void DrawGoldLamps();
  void DrawRiskRowLamps();
  void DrawRiskLadder();
  void DrawLadderCountdown();
  void DrawLadderChaser();

  // Cabinet parts and coins (u_MainGame_cabinet.cpp).
  void DrawRoom();
  void DrawWall();
  void DrawBackWall();
  void DrawGlass();
  void DrawLeverAndCabinet();
  void DrawSlotsAndCashout();
  void DrawMoneyTray();
  void DrawRiskInfoPanels();
  void DrawTrayCoins();
  void DrawPlayCoin();

  // Credit and counter displays (u_MainGame_displays.cpp).
  void DrawCreditDisplay();
  void DrawStakeDigits();
  void DrawCounterDigits();
  void DrawCreditRollers();
  void DrawSpecialGameDrum();
  void DrawSpecialGameRollers();
  void DrawCreditCounters();

  // Extra parts (u_MainGame_extras.cpp).
  void DrawExtras();

  // The bet-coin atlas cell (u_MainGame_status.cpp).
  void SetBetCoinTexture();

  // Money machine (u_MainGame_money.cpp, u_MainGame_money_end.cpp): one step of the
  // game of the disc machines (types 0 to 2) per frame, in play and in the simulation.
  void UpdateSpecialGameMachine();

  // Special-game features (u_MainGame_features.cpp).
  void ApplySymbolFeature();
  void CountFeatureSymbols();
  uint8_t FeatureNextState();  // 107 or 103
  void AdvanceFeatureLadder(bool Unused);
  void DrawLadderEntry();
  void MoveChaseLight(bool Final);
  void ClearCompletedLampGroups();
  void UpdateSpecialGameLamps(bool UseTarget);

  // Win evaluation (seam until it lands): the win of the stopped reels or discs.
  uint8_t EvaluateSpin(bool Book);
  bool LadderStepExceedsMaximum(bool Next);
  // Player input and the start of play (seams until they land).
  bool StopRequested();
  void ToggleAutoStop();
  void ToggleAutoRisk();
  void RequestPayout(bool Pay);
  void ResetRoundState();
  // Player input: the fixed coins of the coin slot and F1..F5 (seam until it lands).
  void InsertCoinFixed();
};

// Previous-poll flags of the play frame: mouse button and F1..F5 down at the poll of the
// previous frame; the input routines compare them with this frame's poll.
inline uint8_t MouseWasDown = 0;
inline uint8_t FKeyWasDown = 0;

// Helpers of the part routines (u_MainGame_drawing.cpp).
// The stage-0 atlas cell (su, sv; ou, ov): the texture transform of the engine's device,
// which samples (u su + ou, v sv + ov) while stage 0's transform flags are COUNT2.
void SetAtlasCell(float su, float sv, float ou, float ov);
// Draws a model slot at world matrix M (no texture or material of its own); an empty slot
// or a model that did not load draws nothing.
void DrawModel(TKXModel* Model, const D3DXMATRIX& M, bool AlphaBlend);
// The same at a plain translation.
void DrawModelAt(TKXModel* Model, float X, float Y, float Z, bool AlphaBlend);
// The precise pick test of a model slot with the engine's pick ray; false for an empty slot.
bool ModelHit(TKXModel* Model);

inline TMainGame* MainGame = nullptr;

// The hit record every pick test of the machine parts fills (only its Boolean result is used).
inline TRayHit RayHit{};
