// The slot machine: one class, TMainGame, spread over u_MainGame_<concern>.cpp files.
#pragma once
#include <cstdint>
#include <string>

#include "framework/u_kxmodel.h"
#include "platform/dx_math.h"
#include "platform/text.h"

class TMainGame {
 public:
  // Machine state file: Read True reads the selected machine's state, False writes it.
  void MachineStateFile(bool Read);
  // Leaving play (ESC, the close request): the state file keeps the real credit and special
  // games, the displays' targets; a competition's money is never kept, the stored state is
  // read back instead.
  void StoreMachineState();
  // Hiscore file (u_MainGame_statefiles.cpp): Read True reads, False writes the selected
  // machine's hiscore when a new one was set; both set Text to the hiscore text.
  void HiscoreFile(bool Read, std::string& Text);
  // Called once at shutdown before the models are freed: ends the picture prefetch.
  void ReleaseResources();
  // The frames of the play, likelihood and simulation phases.
  void FramePlay();
  void FrameLikelihood();
  void FrameSimulation();

  // Machine assets (u_MainGame_assets.cpp): the selected machine's textures and meshes by
  // cabinet family, and its 23 sounds in slots 8 to 30.
  void LoadMachineAssets(bool LoadTextures, bool LoadMeshes);
  void LoadMachineSounds();
  // The selected machine's pictures read, deciphered and decoded ahead on a worker thread
  // (files only: no device, no game state), for the next LoadMachineAssets (that of
  // EnterSelectedMachine) to take: it waits for the worker, then drops what it did not
  // use. Stop ends the worker after its current file and drops what it made.
  void PrefetchMachinePictures();
  // One texture the worker finished goes to the device (an upload), once per loading
  // frame, so the uploads do not all fall in the frame that enters the machine.
  void HandOverPrefetchedTexture();
  void StopMachinePrefetch();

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

  // Help and status lines, the bet-coin atlas cell and the tray coins (u_MainGame_status.cpp).
  void ShowHelpPanel();
  void UpdateStatusPanel();
  void SetBetCoinTexture();
  void ScatterTrayCoins(bool Full);

  // Start of play (u_MainGame_session.cpp): program-wide defaults once at loading, the
  // start of every game mode, and the per-game reset.
  void InitDefaults();
  void StartSession();
  void ResetRoundState();

  // Player input at the machine (u_MainGame_input.cpp), called by the state machines.
  bool StopRequested();
  void ToggleAutoStop();
  void ToggleAutoRisk();
  void InsertCoinByBet();
  void InsertCoinFixed();
  void SelectBet(bool Force);
  void CheckPayoutKey();
  void RequestPayout(bool Pay);

  // In-game keys and camera (u_MainGame_keys.cpp).
  void HandleGameKeys();
  void PlaceCamera();
  void ApplyCameraSettings();

  // The likelihood calculation (u_MainGame_frames.cpp), whose frame is above.
  void LikelihoodSample();
  void LikelihoodSetupClicks();

  // Reel machine (u_MainGame_reel.cpp): one step of the game of the reel machines per frame.
  void UpdateReelMachine();

  // Machine choice (u_MainGame_machine.cpp): the selected machine's preset list, its
  // definition, assets and sounds at start-up, and its picture when a game screen opens.
  void LoadForcedResultFile();
  void EnterSelectedMachine();
  void ShowMachinePicture();
  // Reads the selected machine's definition; when it does not read, the selection goes
  // back to Fallback (read again), so no machine is played on a half-read record. True
  // when the selected machine read.
  bool ReadSelectedMachine(uint8_t Fallback);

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

  // Win evaluation (u_MainGame_evaluation.cpp): the win of the current stops (10-cent units
  // on disc machines, bet multiples on reel machines); Book also books lamps, special games,
  // competition points and the symbol features.
  uint8_t EvaluateSpin(bool Book);
  bool LadderStepExceedsMaximum(bool Next);
};

// Previous-poll flags of the play frame: mouse button, ENTER and F1..F5 down at the poll
// of the previous frame; the input routines compare them with this frame's poll.
inline uint8_t MouseWasDown = 0;
inline uint8_t EnterWasDown = 0;
inline uint8_t FKeyWasDown = 0;

// The selected machine's name: its machine-list entry without the last four characters
// (false when nothing valid is selected).
bool SelectedMachine(std::string& m);

// The preset list of a machine ("MACHINES\<m>.cht", plain text): credit, special games and
// the two lamp rows, checked before anything of the machine is changed.
struct TForcedPreset {
  int32_t Credit = 0;
  uint16_t SpecialGames = 0;
  uint8_t Lamps[12] = {};
  uint8_t SpecialLamps[40] = {};
};
// False with the 1-based line and the reason when the list is no valid preset list.
bool ReadForcedPreset(const plat::StringList& Lines, TForcedPreset& Preset, int& BadLine, std::string& Reason);

// The lamps First..Last of lamp group k (0..3) of the lamp ladder: false when the group is
// unused (99), its range is empty, or it reaches past the machine's last lamp (LampCount,
// at most 12), which no spin can light. The evaluation and the clearing of completed
// groups share this rule.
bool LampGroupLamps(int k, int& First, int& Last);
// Group k has lamps and every one of them is lit.
bool LampGroupComplete(int k);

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
