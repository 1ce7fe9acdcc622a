// The state that the front end and the slot machine share: plain global variables,
// read and written directly. Everything starts zeroed; the unit's finalization
// (FinalizeVariables, run at program end) releases the pictures, strings, menu lines,
// Extra and the hints. The records of the selected machine live in
// u_Variables_machine.h, which this header includes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "framework/u_texture.h"
#include "platform/d3d_types.h"
#include "platform/text.h"
#include "shell/u_Variables_machine.h"

class TKXModel;
class TKXMusicEngine;

// The program phases of the frame dispatch.
constexpr uint8_t PhaseStartup = 0;
constexpr uint8_t PhaseLoading = 1;
constexpr uint8_t PhaseMenu = 10;
constexpr uint8_t PhasePlay = 20;
constexpr uint8_t PhaseLikelihood = 30;
constexpr uint8_t PhaseSimulation = 40;
constexpr uint8_t PhaseExitPictures = 250;

// ---------------------------------------------------------------- records

struct TScreenSettings {
  uint16_t DesignWidth;
  uint16_t DesignHeight;
  uint16_t Width;
  uint16_t Height;
  uint8_t ColourDepth;
  uint8_t Fullscreen;
};

// Anti-aliasing support: row 0 full screen, row 1 window; entry n (2..16) is set when
// n samples are supported, entry 1 when any count is, entry 0 never.
struct TAntiAliasTable {
  uint8_t Supported[2][17];
  uint8_t Level;         // samples per pixel in use; 0 = off
  uint8_t PendingLevel;  // chosen in the graphics options, applied with the display mode
};

struct TFontShadow {
  uint8_t Enabled;
  int16_t OffsetX;
  int16_t OffsetY;
  uint16_t AlphaDivisor;
};

struct TMouseState {
  int32_t X;  // client pixels
  int32_t Y;
  int8_t HotSpotX;
  int8_t HotSpotY;
  uint8_t LeftClicked;
  uint8_t MiddleClicked;
  uint8_t RightClicked;
  uint8_t LeftHeld;
  uint8_t MiddleHeld;
  uint8_t RightHeld;
  D3DCOLOR CursorColour;  // modulates the menu cursor
};

// One menu line of the shared table.
struct TLine {
  int32_t X;
  int32_t LetterStep;
  int32_t XOffset;
  int32_t Y;
  int32_t Width;
  int32_t Height;
  int32_t TextLength;
  int32_t FixedColour;  // -1: colour from the ramp; else 0x00RRGGBB
  float Phase;
  float PulseSpeed;
  uint8_t ValueCount;
  uint8_t Value;
  uint8_t Kind;  // 0 empty, 1 active, 2 inactive, 3 text
  uint8_t HoverSound;
  uint8_t LeaveSound;
  uint8_t ClickSound;
  uint8_t TargetScreen;
  uint8_t ColourRamp;
  uint8_t Font;
  uint8_t Hovered;
  uint8_t HasHint;
  uint8_t SwapButtons;
  uint8_t Wrap;
  std::string Text;
};

// The three hint lines under the menu; the arrays are indexed by hint line 1..3
// (element 0 is unused).
struct THint {
  std::string Text[4];
  int32_t X[4];
  int32_t Y[4];
  uint16_t Width[4];
  uint16_t Height[4];
  uint16_t TextLength[4];
  uint8_t Font[4];
  int32_t Colour[4];
  float Alpha;
  uint8_t ColourRamp;
  uint8_t OwnerLine;
};

struct TColourRamp {
  uint8_t MinPhase;
  uint8_t MaxPhase;
  int32_t PulseMin;
  int32_t PulseMax;
  int32_t RiseRate;
  int32_t FallRate;
  int32_t ColourAtMin;
  int32_t ColourAtMax;
  uint8_t Fade;
};

struct TScreenChangeEffect {
  uint8_t PictureEffect;
  uint8_t OverlayEffect;
  uint16_t PictureTime;  // ms
  uint16_t OverlayTime;  // ms
};

// Light 0 of the machine scene: eleven floats.
struct TSceneLight {
  D3DVECTOR Direction;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Diffuse;
};

struct TLikelihoodState {
  uint8_t TargetCode;
  uint8_t TargetWin;
  uint8_t SampleCode;
  uint8_t SampleWin;
  uint8_t Round;
  uint8_t Running;
  int32_t SpinsPerRound[10];
};

// The machine's eight texture slots, in their fixed order.
struct TMachineTextures {
  TKXTexture Scheiben;
  TKXTexture Glas;
  TKXTexture Lichter;
  TKXTexture RLichter;
  TKXTexture Room;
  TKXTexture Back;
  TKXTexture Sphere;
  TKXTexture Sphere2;
};

// The machine's model slots (nil until first loaded), named by the reel-machine file.
struct TMachineModels {
  TKXModel* Automat;
  TKXModel* Room;
  TKXModel* Cashout;
  TKXModel* Glas;
  TKXModel* EndNudge;
  TKXModel* Taster;
  TKXModel* Risiko;
  TKXModel* Scheibe;
  TKXModel* Hebel;
  TKXModel* Einwurf;
  TKXModel* Ruckwand;
  TKXModel* Walze;
  TKXModel* Jackpot;
  TKXModel* ZRisiko;
  TKXModel* PlayCoin;
  TKXModel* Coin;
  TKXModel* SpWalze;
  TKXModel* ElDM;
  TKXModel* ELPF;
  TKXModel* MunzaEin;
  TKXModel* NoMoreSSP;
  TKXModel* SmallParts[3];
};
static_assert(sizeof(TMachineModels) == 24 * sizeof(TKXModel*));

// The 24 model slots of Models, in declaration order.
std::array<TKXModel**, 24> ModelSlots(TMachineModels& Models);

// The class of the unit's one object, which nothing uses.
class TVariables {
 public:
  TVariables();
};

// ---------------------------------------------------------------- program and screens

inline TVariables* Variables = nullptr;

inline uint8_t ProgramPhase = 0;
inline uint8_t CurrentScreen = 0;
inline uint8_t PreviousScreen = 0;
inline uint8_t ClickedLineFont = 0;  // 0 = overlay transition
inline uint8_t HoveredLine = 0;      // 0 = none, else 1..25
inline uint8_t QuitRequested = 0;    // 1 ends the program after the frame
inline uint8_t Closing = 0;          // a close request arrived
inline uint32_t FrameTick = 0;       // ms, stored once per frame
inline uint32_t NextExitPictureTime = 0;
inline uint8_t ExitPicturesLeft = 0;
inline uint8_t StartupStep = 0;  // > 99: loading finished
inline std::string WindowCaption;

// ---------------------------------------------------------------- screen and display

inline TScreenSettings ScreenSettings{};
inline uint16_t DesktopWidth = 0;
inline uint16_t DesktopHeight = 0;
inline uint16_t DesktopDepth = 0;
inline plat::StringList* DisplayModeList = nullptr;  // created by the system checks
inline uint16_t DisplayModeIndex = 0;
inline std::string ChosenModeCode;  // the display-mode code chosen in the graphics options
inline TAntiAliasTable AntiAlias{};
inline uint16_t MaxTextureWidth = 0;
inline uint16_t MaxTextureHeight = 0;
inline float ScaleX = 0;
inline float ScaleY = 0;
inline float FontScaleX = 0;
inline float FontScaleY = 0;
inline uint8_t MonitorAspect = 0;
inline int8_t Gamma = 0;  // -10 .. 10; the overlay is drawn while it is not 0

// ---------------------------------------------------------------- user settings

inline uint8_t Language = 0;  // 0 English, 1 German
inline uint8_t SoundsOn = 0;
inline uint8_t MusicMode = 0;  // 0 off, 1 random track, n >= 2 track n - 1
inline uint8_t MusicVolume = 0;
inline uint8_t MusicTrack = 0;
inline uint8_t MusicTrackCount = 0;
inline uint8_t ObjectDetail = 0;
inline uint8_t ObjectDetailAtEntry = 0;  // copies kept when the graphics screen opens
inline uint8_t TextureQuality = 0;
inline uint8_t TextureQualityAtEntry = 0;
inline uint8_t DetailLevelCount = 0;
inline uint8_t TextureLevelCount = 0;
inline uint8_t FontIndex = 0;
inline TFontShadow FontShadows[3]{};
inline uint8_t HintsOn = 0;
inline uint8_t ShowFps = 0;
inline uint8_t MachineIndex = 0;  // index into MachineList

// Counts of the data lists and the exit-picture settings (LoadDataLists).
inline uint8_t LanguageCount = 0;    // LANGS.TXT; 1 without the file
inline uint8_t MenuSoundCount = 0;   // files Sounds\S*.ZQV, in sound slots 2 ..
inline uint16_t ExitPictureSeconds = 0;
inline uint16_t LastExitPictureSeconds = 0;
inline uint8_t StayAfterExitPictures = 0;  // SPLASH.TXT line 3 is "TRUE"

// ---------------------------------------------------------------- input

inline TMouseState Mouse{};
// Keys that went down since the previous poll of the menu keys, by DirectInput key code
// (the menus set Escape, 1, and Space, 57).
inline uint8_t KeyPressed[256]{};

// ---------------------------------------------------------------- lists and texts

inline plat::StringList* MachineList = nullptr;
inline std::array<TLine, 26> Lines{};  // lines 1..25; element 0 is unused
inline THint Hints{};
inline TColourRamp ColourRamps[6]{};
inline TScreenChangeEffect ScreenChangeEffect{};

// ---------------------------------------------------------------- pictures and models

inline TKXTexture CursorTexture{};
inline TKXTexture ShownPicture{};
inline TKXTexture IncomingPicture{};
inline std::string PictureName;  // the picture last loaded by a transition, inside GRAPHICS
inline TKXTexture FontTexture{};
inline TMachineTextures MachineTextures{};
inline TMachineModels MachineModels{};
inline uint8_t HasMoneyTrayMesh = 0;
inline uint8_t HasBigRollerMesh = 0;

// ---------------------------------------------------------------- machine and game

inline TSceneLight SceneLight{};
inline TLikelihoodState Likelihood{};
inline TKXMusicEngine* MusicEngine = nullptr;
inline uint8_t MachineSoundLast = 0;  // machine sounds in slots 8 .. 8 + value
inline D3DCOLOR CursorColour = 0;     // game cursor colours
inline D3DCOLOR CursorHoverColour = 0;
inline uint8_t CurrentWinSound = 0;

// ---------------------------------------------------------------- competition, hiscores, simulation

inline uint8_t CompetitionMode = 0;
inline uint8_t StartTextShown = 0;
inline uint8_t CompetitionRunning = 0;
inline uint8_t NewCompetitionHiscore = 0;
inline uint16_t CompetitionGame = 0;
inline uint16_t CompetitionPoints = 0;
inline int32_t CompetitionCredit = 0;  // cents
inline uint16_t HiscorePoints = 0;
inline uint16_t HiscoreGames = 0;
inline int32_t HiscoreCredit = 0;  // cents
inline int32_t MoneyHiscore = 0;   // cents
inline uint8_t NewMoneyHiscore = 0;
inline int32_t SimulationWon = 0;  // cents
inline int32_t SimulationGames = 0;

// ---------------------------------------------------------------- other

inline int32_t BaseSeed = 0;  // the data-file cipher's base seed

// The unit's finalization: releases, in this order, the twelve pictures (last declared
// first), the three strings, the 25 menu lines, Extra and the hints. It runs once at
// program end (also after an early exit); later calls do nothing more than release
// what was loaded since.
void FinalizeVariables();
