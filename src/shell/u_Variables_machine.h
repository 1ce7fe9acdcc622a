// Part of u_Variables: the records of the selected machine (TMachineState and its
// companions) and the shared variables that hold them.
//
// Every record is plain shared data, zero at program start. The machine definition
// reader fills the definition fields; the state files, the asset loader and the game
// write the running ones. Widths and signedness are part of the meaning: a flag is an
// 8-bit value used as a Boolean (0 or 1), money is in cents unless named otherwise.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/u_texture.h"

namespace plat {
class StringList;
}
class TKXModel;

// A fixed array indexed Lo..Hi (both inclusive), for the ranges that start at a
// symbol code (91..99), at bet level 1 or at tray coin 1. Zero when the owner is.
template <typename T, int Lo, int Hi>
struct TRangeArray {
  static_assert(Lo <= Hi);
  static constexpr int Low = Lo;
  static constexpr int High = Hi;
  T Items[Hi - Lo + 1];

  T& operator[](int i) { return Items[i - Lo]; }
  const T& operator[](int i) const { return Items[i - Lo]; }
  static constexpr bool InRange(int i) { return i >= Lo && i <= Hi; }
};

// Two positions of one kind of part (coin-slot lamps, coin slots, cash-out trays).
struct TPositionPair {
  float X[2];
  float Y[2];
  float Z[2];
};

// The selected machine: its definition (from the machine definition file) and the
// running state of play, in one flat record.
struct TMachineState {
  float ReelAngle[5];                       // radians; running
  uint32_t ReelStrip[3][24];                // symbol codes of strips 0..2
  uint8_t StopPos[5];                       // 0-based strip index; running
  uint8_t ButtonLit[3];                     // running
  TRangeArray<uint8_t, 91, 99> PayoutCodeValue;
  TRangeArray<uint8_t, 92, 99> SymbolBonus;
  int32_t WinPlan[30];
  TRangeArray<uint8_t, 1, 8> BetLevels;     // flag per bet level (reel machines)
  uint8_t StakeDigitsLow;
  uint8_t StakeDigitsHigh;
  uint8_t OffersAutoRisk;
  uint8_t OffersAutoStop;
  uint8_t ThirdCounterDigit;
  uint8_t AutoStopOn;                       // running; cleared by the reader
  uint8_t AutoRiskOn;                       // running; cleared by the reader
  uint8_t RiskLadderOption;
  uint8_t RespinVariant;
  uint8_t StopHotspotAlt;
  uint8_t SpecialOption2;
  uint8_t AllRiskRowLampsLit;
  uint8_t SpecialPhase;                     // running
  uint8_t LimitCheckNextStep;
  uint8_t FeatureActive;                    // running
  uint8_t ExtraButtonArmed;                 // running
  uint8_t CapReached;                       // running
  uint8_t RiskButtonsInverted;
  uint8_t HasRiskLadder;
  uint8_t TwoRiskButtons;
  uint8_t JackpotHit;                       // running
  uint8_t HasExtraButton;
  uint8_t HasStartButton;
  uint8_t CylinderReels;
  uint8_t CounterDisplay;
  uint8_t HasSpecialGames;
  uint8_t SpecialCounterIsDrum;
  uint8_t ReflectionsOn;
  uint8_t JokerLine1, JokerLine2, GroupComplete, MarkedMiddle;  // running
  uint8_t FeatureTriggered;                 // running
  float GoldLampX[12];
  float GoldLampY[12];
  int32_t RiskToneFrequency[26];            // Hz
  int16_t TrayArea[6];                      // X min x10, X range x10, Z min x10, Z range x10, height limit, base
  TRangeArray<float, 1, 255> TrayCoinX;     // running
  TRangeArray<float, 1, 255> TrayCoinZ;     // running
  TRangeArray<float, 1, 255> TrayCoinTurn;  // running
  float GoldLampZ;
  uint8_t LampState[12];                    // running
  int8_t LampSymbol[12];
  uint8_t LampGroupEnd[4];                  // 99 = group unused
  uint32_t LampGroupSpecialGames[4];
  float LadderLampZ[24];
  float LadderLampX[24];
  float LadderLampY[24];
  uint8_t HoverFlags[32];                   // running
  int32_t RiskLadder[24];                   // cents
  float LampFieldX[40];
  float LampFieldY[40];
  float LampFieldZ;
  uint8_t SpecialEntryCounts[40];
  int32_t SpecialEntries[40];
  uint8_t SpecialLamps[40];                 // running
  uint8_t LampFieldMesh[40];                // 0, 1 or 2
  float ButtonX[9];
  float ButtonY[9];
  float ButtonZ;
  float BackWallZ;
  float TrayAlpha;                          // running
  float WinFade;                            // running
  float DigitX[7];
  float DigitY[7];
  float DigitRowZ[3];
  float ExtraDigitX;
  float CylinderX[5];
  float CylinderY[5];
  float CylinderZ[5];
  float RiskLampAtlas[7];
  float RiskRowAtlas[7];
  uint8_t ReelSymbolCount[5];
  float ReelStepAngle[5];                   // degrees per symbol position
  float ReelTilt;                           // radians: 0 or 3 pi / 2
  float RiskInfoZ[2];
  float GlassZ;
  float MoneyTrayPos[3];
  float SpinAngle;                          // running
  float CameraTargetHeight;
  float StopDelay;                          // running, seconds
  float RiskRowZ;
  float LeverFrame;                         // running
  float PlayCoinFrame;                      // running
  float ReelAngleOffset;                    // radians
  float ChaseFieldX[14];
  float ChaseFieldY[14];
  uint8_t ChasePrize[14];
  uint8_t ChaseWeight[14];
  TPositionPair CoinLampPos;
  TPositionPair CoinSlotPos;
  TPositionPair CashOutPos;
  int32_t Credit;                           // running
  int32_t CreditTarget;                     // running
  int32_t JackpotMax;
  int32_t JackpotStart;
  int32_t JackpotPot;                       // running
  int16_t CashOutAmount;                    // x 100 cents
  int16_t CreditCap;                        // x 100 cents
  int16_t CreditLimit;                      // x 100 cents
  uint16_t JackpotRange;                    // 10-cent units
  uint16_t JackpotBase;                     // 10-cent units
  uint16_t StopDelayMin, StopDelayMax;      // ms
  uint16_t EndWaits[3];                     // ms
  uint16_t RiskBlinkInterval;               // ms
  uint16_t ChaseStepTime;                   // ms
  uint16_t RiskBlinksToCollect;
  uint16_t ChaseSteps;
  uint16_t RiskStepWait;                    // 100 ms units
  int32_t BonusEntries[15];
  uint32_t CreditRollEnd, CreditStepDue, SpecialRollEnd, SpecialStepDue, StateTimer, ChaseStepDue;  // ticks
  uint8_t RiskRowSplit;
  uint8_t ChaseFieldCount;
  uint8_t LadderLampCount;
  uint8_t DiscCount;
  uint8_t ButtonCount;
  uint8_t ChasePos;                         // running; 255 = none
  uint8_t CostPerGame;                      // cents
  uint8_t SpecialGameWin;                   // 10-cent units
  uint8_t LampCount;
  uint8_t PanelVariant;
  uint8_t CashOutYawMin;                    // degrees
  uint8_t ForcedLine;                       // running
  uint8_t MachineType;
  uint8_t ReelCount;
  uint8_t RiskBlinkCount;                   // running; 255 = collect at once
  uint8_t FirstDiscToStart;
  uint8_t BetLevel;                         // running, 1..8
  uint8_t PrevBetLevel;                     // running
  uint8_t JackpotDigits;
  uint8_t SymA, SymD, SymC, SymE, SymB;     // running
  uint8_t Code1, Code2, Code3, BonusCode, LampCode1, LampCode2, LampCode3, ResultCode;  // running
  uint8_t ExtraButtonMode;
  uint8_t ExtraButtonOption;
  uint8_t SpecialValueMin, SpecialValueMax;
  uint8_t SpecialOption;
  uint8_t LastWin;                          // running
  uint8_t CounterDelayDown, CounterDelayUp; // ms
  uint8_t SpecialPhaseThreshold;
  uint8_t WaitOption;
  uint8_t GameState;                        // running
  uint8_t ChaseLampPhase;                   // running
  int8_t RiskPos;                           // running
  int8_t SpinSpeed;
  int8_t PreviewHeight;
  int32_t RiskValue;                        // running
  int32_t BetPerGame;                       // running
  int32_t TotalBet, TotalWon, Balance;      // running
  uint16_t RiskSpecialGameLimit;
  uint16_t SpecialGames;                    // running
  uint16_t LampFieldCount;
  uint16_t SpecialGamesTarget;              // running
  uint16_t SpecialGamesToAdd;               // running
  uint16_t SpecialGamesMax;
  uint16_t ReelStartInterval;               // ms
  uint16_t TrayCount;                       // running
  int32_t CurrentWin;                       // running
  uint8_t PlayedAsSpecialGame;              // running
  uint8_t JokerEntersRisk;
  uint8_t HoldsAllClearRule, HoldKeepOnBetChange, HoldOffOnWin, HoldOfferRule;
  uint8_t CreditStepPending, SpecialStepPending;  // running
  uint8_t CoinsAccepted;                    // running
  uint8_t ReelRunning[5];                   // running
  uint8_t CoinSlotHovered, LeverHovered;    // running
  uint8_t GameOver;                         // running
  uint8_t HasDigitDisplay;                  // asset loader
  uint8_t IsReelMachine;
  uint8_t NeutralPicture;
  uint8_t HasGlassMesh, HasCoinMesh, HasJackpotMesh, HasPlayCoinMesh, HasBackWallMesh;  // asset loader
  uint8_t HoldOffered;                      // running
  uint8_t BackAlphaVariant;                 // asset loader
  uint8_t CashOutHovered, PlayCoinHovered, BetLineHovered;  // running
  uint8_t ForcedActive;                     // running
  uint8_t SpecialGameRule1, SpecialGameRule2;
  uint8_t SpinWon;                          // running
  uint8_t HasWallMesh;                      // asset loader
  uint8_t DiscStopOrder;
  uint8_t LightsAlphaVariant, RiskLightsAlphaVariant, GlassAlphaVariant, RiskRowAlphaVariant;  // asset loader
  plat::StringList* ForcedResults;          // owned; created at the game's defaults step, freed at shutdown
};

// The optional extra parts of a machine and their feature state.
struct TExtra {
  uint8_t Enabled;
  uint8_t Kind;                             // feature kind 1..3; other values: none
  uint8_t MeshCount;                        // at most 5
  uint8_t TextureCount;
  uint8_t ValueCount;                       // length of Values
  uint8_t CounterCount;                     // length of Counters
  uint8_t FeatureMode, SecondLampOn, StoredLadderIndex, BankedSpecialGames, BookingPhase;  // running
  std::vector<uint8_t> Counters;            // running; kept in the machine state file
  std::vector<float> Values;                // positions and atlas values of the extra parts
  uint8_t RoundFeatureFlag;                 // running
  TKXTexture Texture;                       // asset loader
  TKXModel* Meshes[5];                      // asset loader; released at shutdown
  uint8_t AlphaVariant[5];                  // asset loader
};

// The damped bounce of one stopped reel.
struct TReelBounce {
  int32_t AmplitudeMin, AmplitudeMax;
  int32_t SpeedMin, SpeedMax;
  int32_t DampingMin, DampingMax;           // hundredths
  int8_t Sign;
  int8_t SwingsMin, SwingsMax;
  int8_t FixedDirection;                    // 0 = random
  int8_t Direction;                         // running; = FixedDirection after a read
  int8_t SwingsLeft;                        // running; 0 = at rest
  float EndAmplitude;
  float Amplitude, Phase, Wave, Damping, Speed;  // running
  uint8_t KeepSign;
};

// Nudge grant and nudge motion of a reel machine.
struct TNudgeState {
  uint8_t MaxNudges;                        // 0..15; 0 = no nudges
  uint8_t NudgesLeft;                       // running
  uint8_t Counter;                          // running
  uint8_t Nudging;                          // running
  uint8_t AutoEndOnWin;
  uint8_t Target[5];                        // running
  float ButtonPosX[16], ButtonPosY[16], ButtonPosZ[16];  // 0 = end-nudge button, 1.. = count lamps
  float NudgeUpPosX[5], NudgeUpPosY[5], NudgeUpPosZ[5];
  float NudgeDownPosX[5], NudgeDownPosY[5], NudgeDownPosZ[5];
  float AngleOffset[5];                     // running
  int32_t Weights[16];                      // running sums of the weights read
  int8_t Direction[5];                      // running; 0 = none
  int8_t StepTime;                          // ms; the sign is ignored by the timing
};

// The machine's three sound lists (slot numbers) and the waits after the win sounds.
struct TMachineSounds {
  uint8_t EventSounds[36];
  uint8_t List2[25];
  uint8_t List3[25];
  uint16_t Waits[4];                        // ms
};

// The game camera: live angles and distance, their limits, and the stored copies
// x 1000 that the machine state file keeps. Angles in degrees.
struct TCameraSettings {
  float Yaw;
  float Pitch;
  float Roll;
  float Distance;
  float YawMin;
  float YawMax;
  float PitchMax;
  float PitchMin;
  float MaxDistance;                        // set by the machine file
  float MinDistance;                        // set by the machine file
  int32_t StoredDistance;
  int32_t StoredYaw;
  int32_t StoredPitch;
  int32_t StoredRoll;
};

inline TMachineState Machine{};
inline TExtra Extra{};
inline TReelBounce ReelBounce[5]{};
inline TNudgeState Nudge{};
inline TMachineSounds MachineSounds{};
// [0] the mip levels of every machine texture, [1] those of the disc texture.
inline uint8_t TextureMipLevels[2]{};
inline TCameraSettings CameraSettings{};
