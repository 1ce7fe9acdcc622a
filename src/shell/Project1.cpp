/*
 * Brings the program up, hands its callbacks to the engine and takes it down again. RunGuarded
 * calls a body function and turns an escaping exception into a message and an exit code.
 * Project1Main builds the global objects, runs the start-up checks, sets up the engine and enters
 * its loop, which then reaches this code through the Game... callbacks. GameDrawFrame passes
 * control to the menu or the game by ProgramPhase. Closing the window normally just changes
 * ProgramPhase or QuitRequested, and a later frame does the shutdown.
 */
#include "shell/Project1.h"

#include <exception>
#include <string>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "framework/u_kxmodel.h"
#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Cursor.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

// Process exit codes of the start-up failures (the normal end is 0).
constexpr int ExitStartFailed = 1;
// Same value as ExitStartFailed, so the exit code alone does not tell missing files from an engine
// that failed to start.
constexpr int ExitMissingFiles = 1;
constexpr int ExitNoDataFolder = 2;

}  // namespace

// Must run before StartupChecks, which already uses CheckSystem. Objects that exist are kept, so a
// repeated call creates only what is still null.
void CreateGlobalObjects() {
  if (!Variables) Variables = new TVariables();
  if (!Encrypt) Encrypt = new TEncrypt();
  if (!CheckSystem) CheckSystem = new TCheckSystem();
  if (!Effects) Effects = new TEffects();
  if (!Menu) Menu = new TMenu();
  if (!MainGame) MainGame = new TMainGame();
  if (!MenuText) MenuText = new TMenuText();
  if (!Cursor) Cursor = new TCursor();
}

void StartupChecks() {
  QuitRequested = 0;
  WindowCaption = "KLIMPERKASTE 3";
  Closing = 0;

  // Every data path of the program is relative to the data folder beside the executable.
  const std::string dataFolder = plat::ExeDir() + "/DATAS";
  if (!plat::SetCurrentDir(dataFolder)) {
    plat::MessageBox(nullptr, "Runtime error 3: the data folder cannot be entered.\r\n" + dataFolder, "Error",
                     plat::MB_OK | plat::MB_ICONERROR);
    plat::Halt(ExitNoDataFolder);
  }

  BaseSeed = FixedBaseSeed;

  CheckSystem->CheckDirectXVersion();
  SoundDevicePresent = CheckSystem->HasSoundDevice() ? 1 : 0;
  CheckSystem->BuildResolutionList(640, 480, 1600, 1200, 16, 32, 0, true);
  // The list has a relative name, so this check has to come after the change to the data folder.
  if (!CheckSystem->CheckFileList("FILELIST.TXT")) {
    plat::MessageDlg("some files are missing!   \r\nProgram terminates...", plat::DialogKind::Error);
    plat::Halt(ExitMissingFiles);
  }
}

// Hooks with nothing to do; Project1Main still assigns them, so the engine's callbacks are not
// left unset.
void GameWindowCreate() {}
void GameShutdown() {}
void GameDeviceLost() {}
void GameDeviceCreated() {}

void GameDrawFrame() {
  FrameTick = plat::GetTickCount();
  // Every consumer sees a positive frame time.
  if (Engine->FrameDelta == 0.0f) Engine->FrameDelta = 1e-8f;
  Menu->UpdateMusic();
  switch (ProgramPhase) {
    case PhaseStartup:
    case PhaseLoading: Menu->StartupFrame(); break;
    case PhaseMenu: Menu->MenuFrame(); break;
    case PhasePlay: MainGame->FramePlay(); break;
    case PhaseLikelihood: MainGame->FrameLikelihood(); break;
    case PhaseSimulation: MainGame->FrameSimulation(); break;
    case PhaseExitPictures: Menu->ExitPicturesFrame(); break;
    default: break;
  }
  if (Gamma != 0) Engine->DrawBrightness();
  // Tested after the phase code, so a quit requested during this frame is served in the same
  // frame.
  if (QuitRequested == 1) {
    ShutDownGame();
    Engine->RequestQuit();
    // The frame is never ended or presented; the unit finalizations run.
    plat::Halt(0);
  }
}

// Answers false to keep the window open while the program winds down; only the branch for a device
// that is not ready lets it close at once.
void GameCloseRequest(bool& CanClose) {
  CanClose = false;
  // Goes by the numeric order of the phases, so inserting or reordering phase values changes which
  // of them store the machine here.
  if (ProgramPhase >= PhasePlay) {
    // What ESC stores; the simulation's play is dropped, as leaving it from its screen does.
    if (ProgramPhase == PhaseSimulation) MainGame->MachineStateFile(true);
    else MainGame->StoreMachineState();
    ProgramPhase = PhaseMenu;
    PreviousScreen = CurrentScreen;
    ClickedLineFont = 0;
    CurrentScreen = 49;
    HoveredLine = 0;
  }
  if (ExitPicturesLeft == 0) {
    QuitRequested = 1;
  } else {
    // FrameTick is the tick of the last drawn frame, so the time stored here does not lie ahead.
    NextExitPictureTime = FrameTick;
    // Replaces the PhaseMenu that may have been set above. The screen variables are already
    // changed when BuildScreen runs.
    ProgramPhase = PhaseExitPictures;
    MenuText->BuildScreen(true);
  }
  Closing = 1;
  // A device that could not be reset draws no frame, so the frame that would act on the
  // quit request never comes: shut down now and let the window close.
  if (Engine && !Engine->Ready) {
    ShutDownGame();
    CanClose = true;
    return;
  }
  // The music stops; MusicTrack keeps its value, so the music update of the next frame
  // starts the track again.
  if (MusicEngine) {
    MusicEngine->StopOgg(1);
    if (SoundsOn)  // slot 0 stops every sound
      for (int k = 0; k <= MachineSoundLast + 8; ++k) MusicEngine->StopSound(k);
  }
}

// A press sets both flags while GameMouseUp clears only the Held one, so a click pressed and
// released between two frames is still seen. X and Y are not used: the position stays that of the
// last GameMouseMove.
void GameMouseDown(int32_t Button, uint8_t Shift, int32_t X, int32_t Y) {
  switch (Button) {
    case 0: Mouse.LeftClicked = 1; Mouse.LeftHeld = 1; break;
    case 1: Mouse.RightClicked = 1; Mouse.RightHeld = 1; break;
    case 2: Mouse.MiddleClicked = 1; Mouse.MiddleHeld = 1; break;
    default: break;
  }
}

void GameMouseMove(uint8_t Shift, int32_t X, int32_t Y) {
  Mouse.X = X;
  Mouse.Y = Y;
}

void GameMouseUp(int32_t Button, uint8_t Shift, int32_t X, int32_t Y) {
  switch (Button) {
    case 0: Mouse.LeftHeld = 0; break;
    case 1: Mouse.RightHeld = 0; break;
    case 2: Mouse.MiddleHeld = 0; break;
    default: break;
  }
}

// Sets the light and the projection again from values kept outside the device. With no usable
// height the camera keeps its previous aspect.
void GameDeviceReset() {
  Engine->SetDirectionalLight(SceneLight.Diffuse, SceneLight.Ambient, ZeroColor,
                              D3DXVECTOR3(SceneLight.Direction.x, SceneLight.Direction.y, SceneLight.Direction.z),
                              0.0f, 0);
  if (Camera) {  // the engine creates it with the device
    // In full screen the picture is stretched over the desktop, so the desktop's shape can set the
    // aspect: 640x480 on a 1920x1080 desktop gives 1.78 instead of 1.33.
    const bool desktop = MonitorAspect && Engine->Fullscreen && DesktopHeight > 0;
    if (desktop)
      Camera->Aspect = static_cast<float>(DesktopWidth) / static_cast<float>(DesktopHeight);
    else if (Engine->Height > 0)
      Camera->Aspect = static_cast<float>(Engine->Width) / static_cast<float>(Engine->Height);
    Camera->SetProjection(Camera->Fov, Camera->Aspect, 30.0f, 1700.0f);
  }
}

// Needs Menu and MainGame to exist. Deleted pointers are set to null, so a second call deletes
// nothing twice, but it saves the settings and releases the resources again.
void ShutDownGame() {
  delete MachineList;
  MachineList = nullptr;
  delete Machine.ForcedResults;
  Machine.ForcedResults = nullptr;
  delete DisplayModeList;
  DisplayModeList = nullptr;
  if (MusicEngine) {
    MusicEngine->StopOgg(1);
    for (int k = 1; k <= MachineSoundLast + 8; ++k) MusicEngine->StopSound(k);  // whatever SoundsOn says
  }
  delete MusicEngine;
  MusicEngine = nullptr;
  Menu->SaveSettings();
  MainGame->ReleaseResources();
  // The list holds the addresses of the model pointers, so the fields of MachineModels themselves
  // become null.
  for (TKXModel** slot : ModelSlots(MachineModels)) {
    delete *slot;
    *slot = nullptr;
  }
}

int Project1Main(int argc, char** argv) {
  plat::SetCommandLine(argc, argv);
  CreateGlobalObjects();

  DesktopWidth = static_cast<uint16_t>(plat::DesktopWidth());
  DesktopHeight = static_cast<uint16_t>(plat::DesktopHeight());

  // Set before ReadStartupSettings, so a value it stores here wins over these defaults; the engine
  // copies the result further down.
  ScreenSettings.Width = 640;
  ScreenSettings.Height = 480;
  ScreenSettings.ColourDepth = 16;
  ScreenSettings.Fullscreen = 1;

  StartupChecks();
  Menu->ReadStartupSettings();

  Engine = new TKXEngine();
  Engine->Caption = WindowCaption;
  Engine->Width = ScreenSettings.Width;
  Engine->Height = ScreenSettings.Height;
  // Centred; a window larger than the desktop starts at 0.
  Engine->WindowX = DesktopWidth > Engine->Width ? (DesktopWidth - Engine->Width) / 2 : 0;
  // A 480-line window on a 1080-line desktop starts at (1080 - 480) / 2 = 300.
  Engine->WindowY = DesktopHeight > Engine->Height ? (DesktopHeight - Engine->Height) / 2 : 0;
  Engine->Bpp = ScreenSettings.ColourDepth;
  Engine->Fullscreen = ScreenSettings.Fullscreen;
  Engine->CursorVisible = 0;

  // Assigned before Start, so a callback made while the window and device are being created finds
  // its handler.
  Engine->OnWindowCreate = GameWindowCreate;
  Engine->OnShutdown = GameShutdown;
  Engine->OnDrawFrame = GameDrawFrame;
  Engine->OnDeviceLost = GameDeviceLost;
  Engine->OnDeviceReset = GameDeviceReset;
  Engine->OnDeviceCreated = GameDeviceCreated;
  Engine->OnMouseDown = GameMouseDown;
  Engine->OnMouseMove = GameMouseMove;
  Engine->OnMouseUp = GameMouseUp;
  Engine->OnCloseRequest = GameCloseRequest;

  if (plat::Failed(Engine->Start())) return ExitStartFailed;

  CheckSystem->ProbeMultisample();
  // Row 0 is for full screen, row 1 for a window, indexed by level. The test for more than 16
  // comes before the lookup, which keeps the index within 16.
  const uint8_t* row = AntiAlias.Supported[Engine->Fullscreen ? 0 : 1];
  if (row[1] == 0)
    AntiAlias.Level = 0;
  else if (AntiAlias.Level > 16 || row[AntiAlias.Level] == 0)
    CheckSystem->FallbackMultisample();
  CheckSystem->ReadTextureLimits();

  // Needs the window that Start creates. Until this point MusicEngine is null, and the callbacks
  // have to allow for that.
  MusicEngine = new TKXMusicEngine();
  MusicEngine->Initialize(Engine->Window, 128, 8);

  Menu->ApplyDisplayMode("", true);
  return Engine->Execute();
}

// The message is copied into text because the exception object may be gone once its handler ends,
// and the dialog is shown after that.
int RunGuarded(int (*Body)(int, char**), int argc, char** argv) {
  std::string text;
  try {
    return Body(argc, argv);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Unknown error";
  }
  plat::MessageDlg(text, plat::DialogKind::Error);
  try {
    // An error thrown before both objects exist skips the shutdown, which would otherwise call
    // through a null pointer.
    if (Menu && MainGame) ShutDownGame();
  } catch (...) {
    // The error was shown; a second one while shutting down changes nothing.
  }
  return ExitUnhandledError;
}
