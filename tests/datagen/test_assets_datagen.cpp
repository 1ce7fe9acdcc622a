// The generated machine assets: every demo machine of the data folder loads its whole set
// with the flags its design gives it, both texture folders hold the same pictures (the
// ".LOW" ones at half size), every mesh reads back, the painted strips and discs sit where
// the meshes show them in front, the windows lie in front of the reels, and the set is
// the same at every run.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "support/machine_globals.h"
#include "datagen/model/cabinet_layout.h"
#include "datagen/datagen.h"
#include "datagen/gen_machine_assets.h"
#include "datagen/meshes/gen_machine_meshes.h"
#include "datagen/pictures/gen_machine_textures.h"
#include "datagen/machines/machine_source.h"
#include "framework/u_Encrypt.h"
#include "framework/u_helperfunctions.h"
#include "framework/u_kxmodel.h"
#include "game/u_MainGame.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/model_device.h"
#include "support/temp_tree.h"

namespace {

constexpr float kPi = 3.14159265358979f;

std::vector<dg::cab::Layout> Layouts() {
  const auto sources = dg::machine::LoadAll(std::string(KK_SOURCE_DIR) + "/data/machines");
  std::vector<dg::cab::Layout> out;
  for (size_t i = 0; i < sources.size(); ++i) out.push_back(dg::cab::MakeLayout(sources[i], int(i)));
  return out;
}

// Width and height from a PNG header.
std::pair<uint32_t, uint32_t> PngSize(const dg::Bytes& b) {
  auto be = [&](size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
  return {be(16), be(20)};
}

}  // namespace

TEST(GeneratedAssets, EveryDemoMachineLoadsItsSetWithTheFlagsOfItsDesign) {
  RecordingEngine rec;
  kktest::CurrentDirGuard here(KK_DATAS_DIR);
  BaseSeed = FixedBaseSeed;
  std::unique_ptr<TEncrypt> cipher;
  if (!Encrypt) cipher = std::make_unique<TEncrypt>(), Encrypt = cipher.get();
  MachineList = new plat::StringList();
  Encrypt->ListFiles("Machines\\*.txt", *MachineList);
  MachineList->Sort();
  MaxTextureWidth = 2048;
  TextureQuality = 0;
  TMenuText text;
  TMainGame game;
  struct Want {
    uint8_t reel, digits, glassMesh, jackpot, coin, backWall, glassAlpha, lightsAlpha, tray, bigRoller;
  };
  const std::map<std::string, Want> wants = {
      {"M1REEL3", {1, 1, 1, 1, 1, 1, 1, 0, 0, 0}}, {"M2REEL4", {1, 0, 0, 0, 1, 0, 0, 1, 0, 0}},
      {"M3REEL5", {1, 1, 1, 0, 0, 1, 1, 0, 0, 0}}, {"M4DISC3", {0, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
      {"M5CYL3", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},  {"M6CYL5", {0, 0, 0, 0, 0, 0, 1, 0, 1, 1}},
      {"M7DISC1", {0, 0, 0, 0, 0, 0, 1, 1, 0, 0}}};
  ASSERT_EQ(MachineList->Count(), int(wants.size()));
  for (int i = 0; i < MachineList->Count(); ++i) {
    const std::string name = (*MachineList)[i].substr(0, (*MachineList)[i].size() - 4);
    SCOPED_TRACE(name);
    MachineIndex = uint8_t(i);
    std::string title;
    ASSERT_TRUE(text.ReadMachineFile(title)) << MachineFileError;
    testing::internal::CaptureStderr();
    game.LoadMachineAssets(true, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing missing";
    const Want& w = wants.at(name);
    EXPECT_EQ(Machine.IsReelMachine, w.reel);
    EXPECT_EQ(Machine.HasDigitDisplay, w.digits);
    EXPECT_EQ(Machine.GlassAlphaVariant, w.glassAlpha);
    EXPECT_EQ(Machine.LightsAlphaVariant, w.lightsAlpha);
    if (w.reel) {
      EXPECT_EQ(Machine.HasGlassMesh, w.glassMesh);
      EXPECT_EQ(Machine.HasJackpotMesh, w.jackpot);
      EXPECT_EQ(Machine.HasCoinMesh, w.coin);
      EXPECT_EQ(Machine.HasBackWallMesh, w.backWall);
      EXPECT_EQ(Machine.HasPlayCoinMesh, 1);
    } else {
      EXPECT_EQ(HasMoneyTrayMesh, w.tray);
      EXPECT_EQ(HasBigRollerMesh, w.bigRoller);
      EXPECT_EQ(Machine.HasWallMesh, 1);
      for (int n = 0; n < Extra.MeshCount; ++n) EXPECT_TRUE(Extra.Meshes[n] && Extra.Meshes[n]->Loaded) << n;
      if (Extra.TextureCount > 0) {
        EXPECT_NE(Extra.Texture.Texture, nullptr);
      }
    }
    // Every picture slot holds a texture, every drawn model slot a loaded model.
    for (const TKXTexture* t : {&MachineTextures.Scheiben, &MachineTextures.Glas, &MachineTextures.Lichter,
                                &MachineTextures.RLichter, &MachineTextures.Room, &MachineTextures.Back,
                                &MachineTextures.Sphere})
      EXPECT_NE(t->Texture, nullptr);
    for (TKXModel* m : {MachineModels.Automat, MachineModels.Room, MachineModels.Cashout, MachineModels.Einwurf,
                        MachineModels.Taster, MachineModels.Risiko, MachineModels.ZRisiko, MachineModels.MunzaEin,
                        MachineModels.ELPF, w.reel || Machine.CylinderReels ? MachineModels.SpWalze : MachineModels.Scheibe})
      EXPECT_TRUE(m && m->Loaded);
  }
  kktest::ReleaseMachineGlobals();
  delete MachineList;
  MachineList = nullptr;
  if (cipher) Encrypt = nullptr;
}

TEST(GeneratedAssets, BothTextureFoldersHoldOneSetAndEveryMeshReadsBack) {
  RecordingEngine rec;
  const auto layouts = Layouts();
  const dg::cab::Layout& L = layouts[1];  // a reel machine without glass or room mesh
  const auto files = dg::MachineAssetFiles(L);
  std::map<std::string, std::pair<uint32_t, uint32_t>> full, low;
  for (const auto& f : files) {
    const std::string full_ = "TEXTURES\\" + L.name + "\\", low_ = "TEXTURES\\" + L.name + ".LOW\\";
    if (f.path.compare(0, full_.size(), full_) == 0) full[f.path.substr(full_.size())] = PngSize(f.bytes);
    if (f.path.compare(0, low_.size(), low_) == 0) low[f.path.substr(low_.size())] = PngSize(f.bytes);
    if (f.path.size() > 4 && f.path.substr(f.path.size() - 4) == ".ZQM") {
      TKXModel m;
      EXPECT_EQ(m.LoadFromStream(f.bytes, false), plat::S_OK) << f.path;
      EXPECT_TRUE(m.Loaded) << f.path;
    }
  }
  ASSERT_FALSE(full.empty());
  ASSERT_EQ(full.size(), low.size());
  for (const auto& [name, size] : full) {
    ASSERT_TRUE(low.count(name)) << name;
    EXPECT_EQ(low[name].first * 2, size.first) << name;
    EXPECT_EQ(low[name].second * 2, size.second) << name;
    EXPECT_LE(low[name].first, 512u) << "fits a 512 texture limit";
  }
  EXPECT_TRUE(full.count("GLAS.ZQG") && full.count("LICHTER.ZQP") && full.count("SCHEIBEN.ZQG"));
  EXPECT_FALSE(full.count("BACK.ZQG") || full.count("BACK.ZQP")) << "this one takes the shared back wall";
  // Generating again gives the same bytes.
  const auto again = dg::MachineAssetFiles(L);
  ASSERT_EQ(again.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(again[i].path, files[i].path);
    EXPECT_TRUE(again[i].bytes == files[i].bytes) << files[i].path;
  }
}

TEST(GeneratedAssets, TheStripPositionPaintedInFrontIsTheOneTheMeshShowsThere) {
  // For every demo machine and a few stop positions: turn the reel or disc mesh as the
  // drawing does for that position and read the texture coordinate of the mesh point
  // that faces the window; it must be where the painter put that position.
  for (const auto& L : Layouts()) {
    SCOPED_TRACE(L.name);
    const bool discs = L.form == dg::cab::Form::Discs;
    const dg::Mesh mesh = dg::MachineMesh(L, discs ? "SCHEIBE" : "SPWALZE");
    const auto& o = mesh.objects[0];
    const dg::cab::Item& it = L.items.back();
    for (int p : {0, 1, it.positions / 2, it.positions - 1}) {
      const float angle = p * 2 * kPi / it.positions;
      D3DXMATRIX world;
      if (discs) BuildWorldMatrix(world, 0, 0, 0, 0, 0, angle);
      else BuildWorldMatrix(world, 0, 0, 0, angle, 0, L.tilt);
      // The texture coordinate where a ray straight into the machine meets the turned mesh:
      // in front of the axis for cylinders, on the symbol ring at the window for discs.
      const D3DXVECTOR3 origin = discs ? D3DXVECTOR3(0, it.symbolRadius, -1000) : D3DXVECTOR3(0, 0, -1000);
      const D3DXVECTOR3 dir(0, 0, 1);
      bool found = false;
      float nearest = 1e9f;
      D3DXVECTOR2 uv;
      for (const auto& t : o.triangles) {
        D3DXVECTOR3 p3[3];
        for (int k = 0; k < 3; ++k) D3DXVec3TransformCoord(&p3[k], &o.vertices[t[size_t(k)]], &world);
        for (int order = 0; order < 2; ++order) {
          const int b = order ? 2 : 1, c = order ? 1 : 2;
          float T, U, V;
          if (!RayHitsTriangle(origin, dir, p3[0], p3[b], p3[c], T, U, V) || T > nearest) continue;
          nearest = T;
          found = true;
          const D3DXVECTOR2 a0 = o.uvs[t[0]], a1 = o.uvs[t[size_t(b)]], a2 = o.uvs[t[size_t(c)]];
          uv = {a0.x + (a1.x - a0.x) * U + (a2.x - a0.x) * V, a0.y + (a1.y - a0.y) * U + (a2.y - a0.y) * V};
        }
      }
      ASSERT_TRUE(found) << p;
      if (discs) {
        // Painted at angle (window - p x step) on the ring of radius symbolRadius / radius.
        const float a = (it.windowAngle - p * 360.0f / it.positions) * kPi / 180, rr = it.symbolRadius / it.radius;
        EXPECT_NEAR(uv.x, 0.5f + 0.5f * rr * std::cos(a), 0.01f) << p;
        EXPECT_NEAR(uv.y, 0.5f - 0.5f * rr * std::sin(a), 0.01f) << p;
      } else {
        const float u = dg::cab::SymbolU(L.form, p, it.positions);
        float du = std::fabs(uv.x - u);
        du = std::min(du, 1 - du);
        EXPECT_LT(du, 0.1f / it.positions) << p;
      }
    }
  }
}

TEST(GeneratedAssets, WindowsLieInFrontOfTheirReelsAndInsideTheGlass) {
  for (const auto& L : Layouts()) {
    SCOPED_TRACE(L.name);
    for (const auto& it : L.items) {
      const auto& w = it.window;
      EXPECT_GE(w.x0, L.glass.x0);
      EXPECT_LE(w.x1, L.glass.x1);
      EXPECT_GE(w.y0, L.glass.y0);
      EXPECT_LE(w.y1, L.glass.y1);
      if (L.form == dg::cab::Form::Discs) {
        // The window shows the disc's symbol ring above its centre.
        EXPECT_LT(w.x0, it.pos.x);
        EXPECT_GT(w.x1, it.pos.x);
        EXPECT_LT(w.y0, it.pos.y + it.symbolRadius);
        EXPECT_GT(w.y1, it.pos.y + it.symbolRadius);
        EXPECT_LT(w.y1, it.pos.y + it.radius);
      } else {
        EXPECT_LT(w.x0, it.pos.x);
        EXPECT_GT(w.x1, it.pos.x);
        EXPECT_LT(w.y0, it.pos.y);
        EXPECT_GT(w.y1, it.pos.y);
        EXPECT_GT(it.pos.z - it.radius, L.glassZ) << "the reel stays behind the glass";
      }
    }
  }
}

// The Extra kind 2 lamp shares RLICHTER with the ladder and gold lamps: both of its cells
// (unlit V22..V25, lit V22..V24 and V26) must lie where the picture is otherwise empty.
TEST(GeneratedAssets, ExtraLampCellsLieOnFreeRiskLightArea) {
  int checked = 0;
  for (dg::cab::Layout L : Layouts()) {
    if (!L.extraEnabled || L.extraKind != 2) continue;
    const std::vector<float> V = L.extraValues;
    ASSERT_GE(V.size(), 27u);
    L.extraEnabled = false;
    const dg::Canvas bare = dg::PaintRiskLights(&L);
    const int W = bare.Width();
    const dg::Color background = bare.Get(W - 1, W - 1);
    for (float v0 : {V[25], V[26]}) {
      for (int y = int(v0 * W); y < int((v0 + V[23]) * W); ++y)
        for (int x = int(V[24] * W); x < int((V[24] + V[22]) * W); ++x)
          ASSERT_EQ(bare.Get(x, y), background) << L.name << " at " << x << "," << y;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}
