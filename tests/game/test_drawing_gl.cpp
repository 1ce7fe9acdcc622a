// Every demo machine of the generated data loaded and drawn by DrawMachine on the OpenGL
// device (headless, Mesa) from the default camera. Each picture is written as a PNG into
// the build tree (drawing_gl/<machine>.png beside the test programs), and the reels or
// discs must show through the glass: the pixels at their windows change when the reels
// are left out. Each is drawn again with its lamps and controls lit (<machine>_lamps.png).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/machine_globals.h"
#include "datagen/model/cabinet_layout.h"
#include "datagen/paint/canvas.h"
#include "datagen/machines/machine_source.h"
#include "datagen/paint/png_writer.h"
#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "framework/u_helperfunctions.h"
#include "framework/u_kxmodel.h"
#include "framework/u_texture.h"
#include "game/u_MainGame.h"
#include "platform/d3d.h"
#include "platform/device_gl.h"
#include "platform/files.h"
#include "platform/window.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/bare_gl.h"
#include "support/frame_rig.h"
#include "support/gl_engine.h"
#include "support/temp_tree.h"

using namespace plat;

namespace {

constexpr uint32_t W = 640, H = 480;
constexpr uint32_t kClear = 0xFF000000u;

class DrawingGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gl.Open(W, H)) GTEST_SKIP() << "no GL device";
    device = gl.device;

    dir = std::make_unique<kktest::CurrentDirGuard>(KK_DATAS_DIR);
    BaseSeed = FixedBaseSeed;
    if (!Encrypt) Encrypt = new TEncrypt();
    MachineList = new StringList();
    Encrypt->ListFiles("Machines\\*.txt", *MachineList);
    MachineList->Sort();
    MaxTextureWidth = 4096;
    TextureQuality = 0;
  }
  void TearDown() override {
    if (MenuText == &menuText) MenuText = nullptr;
    if (MainGame == &game) MainGame = nullptr;
    kktest::ReleaseMachineGlobals();
    ShownPicture = TKXTexture{};
    delete MachineList;
    MachineList = nullptr;
    dir.reset();
    device.reset();
    gl.Close();
  }

  // Loads machine i with its picture as the shown picture and places the default camera.
  std::string Enter(int i) {
    bool read = false;
    const std::string name = kktest::EnterMachine(i, &read);
    EXPECT_TRUE(read) << MachineFileError;
    return name;
  }

  std::vector<uint32_t> Frame() {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    device->BeginScene();
    MainGame->DrawMachine();
    device->EndScene();
    std::vector<uint32_t> px;
    EXPECT_TRUE(ReadBackBuffer(*device, px));
    return px;
  }

  static D3DXVECTOR2 Project(const D3DXVECTOR3& p) {
    const D3DXMATRIX vp = Camera->View * Camera->Projection;
    D3DXVECTOR3 n;
    D3DXVec3TransformCoord(&n, &p, &vp);
    return {(n.x + 1) * 0.5f * float(W), (1 - n.y) * 0.5f * float(H)};
  }

  static void SavePng(const std::string& name, const std::vector<uint32_t>& px) {
    dg::Canvas c{int(W), int(H)};
    for (uint32_t y = 0; y < H; ++y)
      for (uint32_t x = 0; x < W; ++x) {
        const uint32_t v = px[size_t(y) * W + x];
        c.Set(int(x), int(y), dg::Rgb(v & 0xFFFFFFu));
      }
    const dg::Bytes png = dg::EncodePng(c, dg::PngKind::Rgb);
    const std::filesystem::path out = std::filesystem::path(KK_BIN_DIR) / ".." / "tests" / "drawing_gl";
    std::filesystem::create_directories(out);
    std::ofstream f(out / (name + ".png"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }

  kktest::GlEngine gl;
  DevicePtr device;
  std::unique_ptr<kktest::CurrentDirGuard> dir;
  TMenuText menuText;
  TMainGame game;
};

}  // namespace

TEST_F(DrawingGl, EveryDemoMachineShowsItsReelsOrDiscsThroughTheGlass) {
  MenuText = &menuText;
  MainGame = &game;
  std::vector<dg::cab::Layout> layouts;
  const auto sources = dg::machine::LoadAll(std::string(KK_SOURCE_DIR) + "/data/machines");
  for (size_t i = 0; i < sources.size(); ++i) layouts.push_back(dg::cab::MakeLayout(sources[i], int(i)));
  ASSERT_EQ(MachineList->Count(), 7);
  for (int i = 0; i < MachineList->Count(); ++i) {
    const std::string name = Enter(i);
    SCOPED_TRACE(name);
    const std::vector<uint32_t> px = Frame();
    SavePng(name, px);
    // Not blank: most of the picture is drawn, in many colours.
    size_t drawn = 0;
    for (uint32_t v : px) drawn += v != kClear;
    EXPECT_GT(drawn, px.size() / 2);
    // The reels or discs show through the glass: without them the window centres change.
    TKXModel*& slot = Machine.CylinderReels || Machine.IsReelMachine ? MachineModels.SpWalze : MachineModels.Scheibe;
    TKXModel* const reels = slot;
    slot = nullptr;
    const std::vector<uint32_t> without = Frame();
    slot = reels;
    // The window centres of the cabinet layout the generator made the glass from.
    const dg::cab::Layout* layout = nullptr;
    for (const auto& l : layouts)
      if (l.name == name) layout = &l;
    ASSERT_NE(layout, nullptr);
    for (const auto& it : layout->items) {
      const D3DXVECTOR2 s = Project({it.window.Cx(), it.window.Cy(), Machine.GlassZ});
      const size_t at = size_t(s.y) * W + size_t(s.x);
      EXPECT_NE(px[at], without[at]) << "window of reel or disc " << it.index;
    }
  }
}

namespace {

// Every lamp, button and control of the selected machine lit (a risk game running, all
// holds, lamps and special lamps set, nudges left, a jackpot blinking), or all dark.
void LightEverything(bool on) {
  TMachineState& m = Machine;
  const uint8_t v = on ? 1 : 0;
  m.GameState = on ? 105 : 0;
  m.Credit = m.CreditTarget = on ? 5000 : 0;
  m.BetPerGame = 10;
  for (int i = 19; i <= 24; ++i) m.HoverFlags[i] = v;
  for (auto& b : m.ButtonLit) b = v;
  for (auto& b : m.LampState) b = v;
  for (auto& b : m.SpecialLamps) b = v;
  m.RiskPos = on ? -3 : 0;
  m.RiskValue = on ? 100 : 0;
  m.RiskBlinkCount = v;
  m.ChasePos = on ? 0 : 255;
  m.AllRiskRowLampsLit = v;
  m.JackpotHit = v;
  m.CoinsAccepted = v;
  Nudge.NudgesLeft = on ? Nudge.MaxNudges : 0;
  Nudge.Nudging = v;
  m.SpecialGames = m.SpecialGamesTarget = on ? 7 : 0;
  Extra.RoundFeatureFlag = v;
}

}  // namespace

TEST_F(DrawingGl, EveryDemoMachineShowsItsLampsLit) {
  MenuText = &menuText;
  MainGame = &game;
  CompetitionMode = 1;  // no coin is taken through the lit coin slot
  FrameTick = 0;        // an even phase of every blink
  ASSERT_EQ(MachineList->Count(), 7);
  for (int i = 0; i < MachineList->Count(); ++i) {
    const std::string name = Enter(i);
    SCOPED_TRACE(name);
    LightEverything(false);
    const std::vector<uint32_t> dark = Frame();
    LightEverything(true);
    const std::vector<uint32_t> lit = Frame();
    SavePng(name + "_lamps", lit);
    // The lit lamps and buttons change a visible part of the picture.
    size_t changed = 0;
    for (size_t p = 0; p < lit.size(); ++p) changed += lit[p] != dark[p];
    EXPECT_GT(changed, lit.size() / 200) << "pixels changed by the lamps";
  }
  CompetitionMode = 0;
}

namespace {

// The shown values of every display of the selected machine: the credit, the special
// games and the jackpot pot, standing (shown = target).
void ShowValues(int32_t credit, int32_t pot, uint16_t specialGames) {
  TMachineState& m = Machine;
  m.Credit = m.CreditTarget = credit;
  m.JackpotPot = pot;
  m.SpecialGames = m.SpecialGamesTarget = specialGames;
  m.GameState = 200;  // no state: the money machines start no game on the credit
  for (auto& r : m.ReelRunning) r = 0;
  m.TrayCount = 12;   // coins in the pay-out tray
  m.TrayAlpha = 255;
}

// The pixel of a machine point in a w x h picture from the camera of the frame.
D3DXVECTOR2 ToPixel(float x, float y, float z, uint32_t w, uint32_t h) {
  const D3DXMATRIX vp = Camera->View * Camera->Projection;
  const D3DXVECTOR3 p(x, y, z);
  D3DXVECTOR3 n;
  D3DXVec3TransformCoord(&n, &p, &vp);
  return {(n.x + 1) * 0.5f * float(w), (1 - n.y) * 0.5f * float(h)};
}

void SavePicture(const std::string& name, uint32_t w, uint32_t h, const std::vector<uint32_t>& px) {
  dg::Canvas c{int(w), int(h)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) c.Set(int(x), int(y), dg::Rgb(px[size_t(y) * w + x] & 0xFFFFFFu));
  const dg::Bytes png = dg::EncodePng(c, dg::PngKind::Rgb);
  const std::filesystem::path out = std::filesystem::path(KK_BIN_DIR) / ".." / "tests" / "cabinets";
  std::filesystem::create_directories(out);
  std::ofstream f(out / (name + ".png"), std::ios::binary);
  f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace

// The play frame of every demo machine in its play camera at 640 x 480 and 1024 x 768, four
// times: frame k shows the digits 3k, 3k + 1, ... on the credit, the jackpot pot (the other
// way round) and the special games, so every display shows every digit 0..9 in a value it
// can hold (the credit rollers hold tens, units and tenths). Written to the build tree
// (tests/cabinets/<machine>_<width>_<k>.png) to be looked at; the test checks that each
// frame shows a picture, not a flat colour, and that the credit digits change between frames.
TEST(CabinetPictures, EveryMachineInItsPlayCameraWithEveryDigit) {
  struct Size {
    uint32_t w, h;
  };
  for (const Size s : {Size{640, 480}, Size{1024, 768}}) {
    kktest::FrameRig rig;
    if (!rig.Open(s.w, s.h)) GTEST_SKIP() << "no GL device";
    ASSERT_EQ(rig.MachineCount(), 7);
    for (int i = 0; i < rig.MachineCount(); ++i) {
      const std::string name = rig.Enter(kktest::FrameRig::Kind::Play, i);
      SCOPED_TRACE(name);
      std::vector<uint32_t> previous;
      for (int k = 0; k < 4; ++k) {
        int d[5];
        for (int j = 0; j < 5; ++j) d[j] = (3 * k + j) % 10;
        const int32_t five = d[0] * 10000 + d[1] * 1000 + d[2] * 100 + d[3] * 10 + d[4];
        const bool rollers = !Machine.IsReelMachine && !Machine.CounterDisplay;
        const int32_t credit = rollers ? d[0] * 1000 + d[1] * 100 + d[2] * 10 : five;
        const int32_t pot = d[4] * 10000 + d[3] * 1000 + d[2] * 100 + d[1] * 10 + d[0];
        const int special = Machine.CounterDisplay ? d[2] * 100 + d[3] * 10 + d[4] : d[3] * 10 + d[4];
        ShowValues(credit, pot, static_cast<uint16_t>(special));
        MainGame->UpdateStatusPanel();
        rig.Draw();
        rig.Draw();
        const std::vector<uint32_t> px = rig.Read();
        SavePicture(name + "_" + std::to_string(s.w) + "_" + std::to_string(k), s.w, s.h, px);
        std::set<uint32_t> colours(px.begin(), px.end());
        EXPECT_GT(colours.size(), 1000u) << "frame " << k;
        // Every shown credit digit turns to another digit from one frame to the next: the
        // places of the three lowest credit digits (rollers or windows) change.
        const bool creditShown = !Machine.IsReelMachine || Machine.HasDigitDisplay;  // M2REEL4 pays coins
        if (creditShown && !previous.empty())
          for (int i = 0; i < 3; ++i) {
            const float x = Machine.DigitX[i], y = Machine.DigitY[i], z = Machine.GlassZ;
            const D3DXVECTOR2 a = ToPixel(x - 2.5f, y + 3, z, s.w, s.h), b = ToPixel(x + 2.5f, y - 3, z, s.w, s.h);
            size_t changed = 0, n = 0;
            for (int py = int(a.y); py < int(b.y); ++py)
              for (int qx = int(a.x); qx < int(b.x); ++qx, ++n) {
                const uint32_t p0 = px[size_t(py) * s.w + size_t(qx)], p1 = previous[size_t(py) * s.w + size_t(qx)];
                for (int c = 0; c < 24; c += 8)
                  if (std::abs(int((p0 >> c) & 0xFF) - int((p1 >> c) & 0xFF)) > 40) {
                    ++changed;
                    break;
                  }
              }
            EXPECT_GT(changed * 20, n) << "credit digit " << i << " of frame " << k;
          }
        previous = px;
      }
    }
  }
}
