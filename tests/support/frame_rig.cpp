#include "support/frame_rig.h"

#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "framework/u_input.h"
#include "framework/u_surface.h"
#include "game/u_MainGame.h"
#include "platform/device_gl.h"
#include "platform/random.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Cursor.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/machine_globals.h"
#include "support/menu_scene.h"
#include "support/temp_tree.h"

namespace kktest {

namespace {

// The frames that let the screen settle (picture cross-fade, overlay fade, hover and hint
// fade-in) advance the tick and the frame time; the standing frames keep the last tick and
// a frame time of almost zero (the main loop's stand-in for a zero time).
constexpr uint32_t kFirstTick = 1000000, kSettleStepMs = 100;
constexpr float kSettleDelta = 0.1f, kStandingDelta = 1e-8f;
constexpr int kSettleFrames = 20;
uint32_t g_tick = kFirstTick;

// The frame of the phase, as GameDrawFrame draws it but at the rig's tick.
void DrawPhase() {
  FrameTick = g_tick;
  if (ProgramPhase == PhasePlay)
    MainGame->FramePlay();
  else
    Menu->MenuFrame();
  if (Gamma != 0) Engine->DrawBrightness();
}

// A left click on menu line k, as the frame's hover test and click handling take it.
void ClickLine(uint8_t k) {
  Lines[k].Hovered = 1;
  HoveredLine = k;
  Mouse.LeftClicked = 1;
  Menu->HandleLineClick();
}

void FreeLoaded() {
  delete Machine.ForcedResults;
  Machine.ForcedResults = nullptr;
  ReleaseMachineGlobals();
  ShownPicture = {};
  IncomingPicture = {};
  CursorTexture = {};
  FontTexture = {};
}

}  // namespace

struct FrameRig::Impl {
  std::unique_ptr<CurrentDirGuard> dir;
  TMenu menu;
  TMenuText menuText;
  TEffects effects;
  TCursor cursor;
  TMainGame game;
  bool started = false;
};

FrameRig::FrameRig() : impl_(std::make_unique<Impl>()) {}

FrameRig::~FrameRig() {
  if (impl_->started && gl.engine) Stop(*gl.engine);
  if (Menu == &impl_->menu) Menu = nullptr;
  if (MenuText == &impl_->menuText) MenuText = nullptr;
  if (Effects == &impl_->effects) Effects = nullptr;
  if (Cursor == &impl_->cursor) Cursor = nullptr;
  if (MainGame == &impl_->game) MainGame = nullptr;
  delete MachineList;
  MachineList = nullptr;
  for (TLine& l : Lines) l = TLine{};
  Hints = THint{};
  ResetFrontEndState();
  impl_->dir.reset();
  gl.Close();
}

bool FrameRig::Open(uint32_t w, uint32_t h) {
  width = w;
  height = h;
  if (!gl.Open(w, h)) return false;
  impl_->dir = std::make_unique<CurrentDirGuard>(KK_DATAS_DIR);
  Bind();
  ReadMachineList();
  return true;
}

void FrameRig::Bind() {
  Menu = &impl_->menu;
  MenuText = &impl_->menuText;
  Effects = &impl_->effects;
  Cursor = &impl_->cursor;
  MainGame = &impl_->game;
  MusicEngine = nullptr;
}

int FrameRig::MachineCount() const { return MachineList ? MachineList->Count() : 0; }

void FrameRig::Start(TKXEngine& e, Kind kind, int i) {
  // The engine's device objects: camera, font, sprite engine, and an input object that
  // sees no keys.
  Engine = &e;
  e.Width = int32_t(width);
  e.Height = int32_t(height);
  e.DoDeviceCreated();
  delete e.InputEngine;
  e.InputEngine = new TKXInputEngine(nullptr);
  e.DoDeviceReset();
  Camera->SetProjection(Camera->Fov, float(width) / float(height), 30, 1700);
  e.OnDrawFrame = DrawPhase;

  // The start-up loading's steps, without sounds and without a settings file.
  ResetFrontEndState(width, height);
  for (TLine& l : Lines) l = TLine{};
  Hints = THint{};
  ScreenChangeEffect = {};  // pictures are taken at once
  for (uint8_t& k : KeyPressed) k = 0;
  SoundDevicePresent = 0;
  Gamma = 0;
  Language = 0;
  FontIndex = 0;
  ObjectDetail = TextureQuality = 0;
  MaxTextureWidth = 4096;
  CompetitionMode = StartTextShown = 0;
  ShowFps = 0;
  Menu->LoadDataLists();
  Menu->InitDefaults();
  plat::RandSeed = 20260101;  // the same preview and play in every run
  Menu->LoadCursor();
  MainGame->InitDefaults();
  MachineIndex = static_cast<uint8_t>(i);
  MainGame->EnterSelectedMachine();
  MainGame->MachineStateFile(true);
  std::string hiscore;
  MainGame->HiscoreFile(true, hiscore);
  e.Device->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
  Menu->LoadFont(FontIndex);
  StartupStep = 101;
  CurrentScreen = 1;
  MenuText->BuildScreen(true);
  ProgramPhase = PhaseMenu;

  g_tick = kFirstTick;
  FrameTick = g_tick;
  // Main menu, line 2: the machine choice; there line 2 starts playing.
  ClickLine(2);
  if (kind == Kind::Play) ClickLine(2);
  for (int r = 0; r < 5; ++r) {
    Machine.StopPos[r] = static_cast<uint8_t>(2 * r + 1);
    Machine.ReelAngle[r] = Machine.StopPos[r] * Machine.ReelStepAngle[r] * float(D3DX_PI) / 180;
  }
  // The mouse: in the choice on line 3 (the machine's name), so that its hint shows; in
  // play over the middle of the machine.
  if (kind == Kind::MachineChoice) {
    Mouse.X = Lines[3].X + 4;
    Mouse.Y = Lines[3].Y + Lines[3].Height / 2;
  } else {
    Mouse.X = int32_t(width / 2);
    Mouse.Y = int32_t(height / 2);
  }
  e.FrameDelta = kSettleDelta;
  for (int f = 0; f < kSettleFrames; ++f) {
    e.DoDraw();
    g_tick += kSettleStepMs;
  }
  e.FrameDelta = kStandingDelta;
  e.DoDraw();
  impl_->started = true;
}

void FrameRig::Stop(TKXEngine& e) {
  FreeLoaded();
  e.DoDeviceDestroyed();
  delete e.InputEngine;
  e.InputEngine = nullptr;
  e.OnDrawFrame = nullptr;
  impl_->started = false;
}

std::string FrameRig::Enter(Kind kind, int i, CapturedFrame* capture) {
  if (impl_->started) Stop(*gl.engine);
  // Another rig may have drawn in between: the shared objects are this rig's again, and
  // what that rig loaded is freed.
  Bind();
  FreeLoaded();
  if (capture) {
    TKXEngine engine;
    engine.Device = MakeCaptureDevice(width, height, capture);
    engine.Window = gl.hwnd;
    engine.BackBufferDesc.Width = width;
    engine.BackBufferDesc.Height = height;
    engine.Active = 1;
    Start(engine, kind, i);
    capture->draws.clear();
    engine.DoDraw();
    Stop(engine);
  }
  Start(*gl.engine, kind, i);
  const std::string entry = (*MachineList)[i];
  return entry.substr(0, entry.size() - 4);
}

void FrameRig::Draw() { gl.engine->DoDraw(); }

std::vector<uint32_t> FrameRig::Read() {
  std::vector<uint32_t> px;
  ReadBackBuffer(*gl.device, px);
  return px;
}

uint32_t FrameRig::ClearColour() const { return gl.engine ? gl.engine->ClearColor : 0; }

}  // namespace kktest
