/*
 * Sets up the global engine on a recording device and turns what it drew back into quads that a
 * test can check. AddPicture remembers the width of each picture it writes; Frame drops the old
 * draws, runs the drawing between BeginDraw and EndDraw and returns Quads, which uses the
 * texture's width to find the name again. The front end's state is global, so it is reset both
 * when a scene is made and when it ends.
 */
#include "support/menu_scene.h"

#include <filesystem>

#include "datagen/datagen.h"
#include "datagen/paint/png_writer.h"
#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_surface.h"
#include "platform/files.h"
#include "shell/u_Effects.h"
#include "shell/u_Variables.h"

namespace kktest {

MenuScene::MenuScene(uint32_t Width, uint32_t Height)
    : device(std::make_shared<spritetest::CaptureDevice>(Width, Height)) {
  dg::BeginOutput(dir.Str());
  cwd_ = std::make_unique<CurrentDirGuard>(dir.Path());
  engine_ = std::make_unique<spritetest::EngineScope>(device);
  TKXEngine& e = engine_->engine();
  e.PresentParams = spritetest::WindowedParams(Width, Height);
  e.DoDeviceCreated();
  e.Width = static_cast<int32_t>(Width);
  e.Height = static_cast<int32_t>(Height);
  ResetFrontEndState(Width, Height);
}

MenuScene::~MenuScene() {
  ResetFrontEndState();
  ShownPicture = {};
  IncomingPicture = {};
  // ResetFrontEndState leaves this texture alone, so it is released here, while the device still
  // exists.
  CursorTexture = {};
  engine_->engine().DoDeviceDestroyed();
}

void MenuScene::AddPicture(const std::string& Name, int Width, int Height) {
  dg::EmitPicture("GRAPHICS\\" + Name, dg::Canvas(Width, Height, dg::Rgb(0x808080)), dg::Req::Optional);
  // A second picture of the same width takes over the entry, and quads of both would then carry
  // the later name.
  byWidth_[static_cast<uint32_t>(Width)] = Name;
}

void MenuScene::AddList(const std::string& WinPath, const std::vector<std::string>& Lines) {
  dg::EmitLines(WinPath, Lines, dg::Req::Optional);
}

void MenuScene::Remove(const std::string& WinPath) {
  std::error_code ec;
  std::filesystem::remove(plat::ResolvePath(WinPath), ec);
}

std::vector<Quad> MenuScene::Quads() {
  std::vector<Quad> out;
  for (const spritetest::CapturedDraw& d : device->draws) {
    std::string name;
    if (d.texture) {
      D3DSURFACE_DESC desc{};
      d.texture->GetLevelDesc(0, &desc);
      auto it = byWidth_.find(desc.Width);
      if (it != byWidth_.end()) name = it->second;
    }
    // Six vertices make one quad of two triangles; the corners are 0, 1, 2 and 5, as 3 and 4
    // repeat shared ones.
    for (size_t q = 0; q + 6 <= d.vertices.size(); q += 6) {
      Quad k{};
      k.picture = name;
      const plat::SpriteVertex* v = &d.vertices[q];
      const plat::SpriteVertex* c[4] = {&v[0], &v[1], &v[2], &v[5]};
      for (int i = 0; i < 4; ++i) {
        // Undoes Direct3D 9's half-pixel shift: a vertex at 99.5 reads as 100.
        k.x[i] = c[i]->x + 0.5f;
        k.y[i] = c[i]->y + 0.5f;
        k.u[i] = c[i]->u;
        k.v[i] = c[i]->v;
      }
      k.color = v[0].color;
      k.alpha = v[0].color >> 24;
      out.push_back(k);
    }
  }
  return out;
}

void MenuScene::Clear() { device->draws.clear(); }

std::vector<Quad> MenuScene::Frame(const std::function<void()>& f) {
  Clear();
  Engine->SpriteEngine->BeginDraw();
  f();
  Engine->SpriteEngine->EndDraw();
  return Quads();
}

void ResetFrontEndState(uint32_t Width, uint32_t Height) {
  ScreenSettings = {};
  ScreenSettings.DesignWidth = 800;
  ScreenSettings.DesignHeight = 600;
  // An 1600 pixel wide engine gives 2.0.
  ScaleX = static_cast<float>(Width) / 800.0f;
  ScaleY = static_cast<float>(Height) / 600.0f;
  ShownPicture = {};
  IncomingPicture = {};
  PictureName.clear();
  TransitionState = 0;
  TransitionStart = 0;
  TransitionTime = 0;
  TransitionRange = 0;
  FrameTick = 0;
  Mouse = {};
  CurrentScreen = 0;
  PreviousScreen = 0;
  HoveredLine = 0;
  ClickedLineFont = 0;
  ProgramPhase = 0;
  StartupStep = 0;
  QuitRequested = 0;
  Closing = 0;
  ExitPicturesLeft = 0;
  NextExitPictureTime = 0;
  BaseSeed = FixedBaseSeed;
}

}  // namespace kktest
