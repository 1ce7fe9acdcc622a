// Every picture a demo machine takes from a texture atlas has a place of its own. Each
// machine of the generated data is read from its definition file, given the meshes the
// generator makes for it and drawn by DrawMachine on the recording device in the states
// that choose every cell (lamps lit and dark in both blink phases, every bet level, the
// nudge phase, the risk ladder, the special-game features); each draw that samples its
// texture through the stage-0 cell covers the cell applied to its mesh's texture
// coordinates. Two such places in one texture must not overlap unless they are the same
// place (one picture shared, as the up and down nudge buttons share theirs), and every
// place lies inside its texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/machines/machine_source.h"
#include "datagen/meshes/gen_machine_meshes.h"
#include "datagen/model/cabinet_layout.h"
#include "framework/u_Encrypt.h"
#include "game/u_MainGame.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/bare_gl.h"
#include "support/machine_trace.h"
#include "support/temp_tree.h"

namespace {

struct Place {
  std::string texture, model;
  float u0, v0, u1, v1;  // 0..1 of the texture
  std::string Text() const {
    char b[160];
    std::snprintf(b, sizeof b, "%s on %s: u %.1f..%.1f v %.1f..%.1f of 512", model.c_str(), texture.c_str(),
                  u0 * 512, u1 * 512, v0 * 512, v1 * 512);
    return b;
  }
  bool Same(const Place& o) const {
    return std::fabs(u0 - o.u0) < 1e-3f && std::fabs(v0 - o.v0) < 1e-3f && std::fabs(u1 - o.u1) < 1e-3f &&
           std::fabs(v1 - o.v1) < 1e-3f;
  }
  // A shared edge of up to 1.5 units of the 512 grid is no overlap: the game's digit cells
  // are 33 wide at a pitch of 32, and the running discs' cells meet at half a unit.
  bool Overlaps(const Place& o) const {
    constexpr float e = 1.5f / 512;
    return u0 < o.u1 - e && o.u0 < u1 - e && v0 < o.v1 - e && o.v0 < v1 - e;
  }
};

// The rollers of the money cabinets share one band: the special-game tens roller reads the
// units band with an eleventh face on its left (its cell starts further left on the same row).
bool SharedRollerBand(const Place& a, const Place& b) {
  auto roller = [](const Place& p) { return p.model == "WALZE" || p.model == "WALZEBIG"; };
  return roller(a) && roller(b) && std::fabs(a.v0 - b.v0) < 1e-3f && std::fabs(a.v1 - b.v1) < 1e-3f;
}

struct UVBounds {
  float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};

UVBounds BoundsOf(const dg::Mesh& m) {
  UVBounds b;
  for (const auto& o : m.objects)
    for (const auto& uv : o.uvs) {
      b.u0 = std::min(b.u0, uv.x), b.u1 = std::max(b.u1, uv.x);
      b.v0 = std::min(b.v0, uv.y), b.v1 = std::max(b.v1, uv.y);
    }
  return b;
}

// The model slot a mesh file of the machine's family goes into.
TKXModel** SlotOf(const std::string& file, bool reel) {
  TMachineModels& M = MachineModels;
  static const std::map<std::string, TKXModel* TMachineModels::*> common = {
      {"AUTOMAT", &TMachineModels::Automat}, {"CASHOUT", &TMachineModels::Cashout}, {"GLAS", &TMachineModels::Glas},
      {"TASTER", &TMachineModels::Taster},   {"RISIKO", &TMachineModels::Risiko},   {"SCHEIBE", &TMachineModels::Scheibe},
      {"EINWURF", &TMachineModels::Einwurf}, {"RUCKWAND", &TMachineModels::Ruckwand}, {"WALZE", &TMachineModels::Walze},
      {"ZRISIKO", &TMachineModels::ZRisiko}, {"SPWALZE", &TMachineModels::SpWalze}, {"ElDM", &TMachineModels::ElDM},
      {"ELPF", &TMachineModels::ELPF},       {"MUNZAEIN", &TMachineModels::MunzaEin}, {"NOMORESSP", &TMachineModels::NoMoreSSP},
      {"ROOM", &TMachineModels::Room},       {"WAND", &TMachineModels::Room},       {"ENDNUDGE", &TMachineModels::EndNudge},
      {"RISKINFO", &TMachineModels::EndNudge}, {"HEBEL", &TMachineModels::Hebel}, {"GELDFACH", &TMachineModels::Hebel},
      {"JACKPOT", &TMachineModels::Jackpot}, {"WALZEBIG", &TMachineModels::Jackpot}, {"PLAYCOIN", &TMachineModels::PlayCoin},
      {"ZRISKRN", &TMachineModels::PlayCoin}, {"COIN", &TMachineModels::Coin},     {"ZGOLD", &TMachineModels::Coin}};
  if (auto it = common.find(file); it != common.end()) return &(M.*(it->second));
  static const std::map<std::string, int> small = {{"NUDGEUP", 0}, {"NUDGEDN", 1}, {"NUDGE", 2},
                                                   {"Z9", 0},      {"Z2", 1},      {"Z100", 2}};
  if (auto it = small.find(file); it != small.end()) return &M.SmallParts[it->second];
  if (file.size() == 6 && file.compare(0, 5, "Extra") == 0) return &Extra.Meshes[file[5] - '0'];
  (void)reel;
  return nullptr;
}

class AtlasCells : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<kktest::CurrentDirGuard>(KK_DATAS_DIR);
    kktest::ReadMachineList();
    MenuText = &text_;
    MainGame = &game_;
    sources_ = dg::machine::LoadAll(std::string(KK_SOURCE_DIR) + "/data/machines");
  }
  void TearDown() override {
    MenuText = nullptr;
    MainGame = nullptr;
    delete MachineList;
    MachineList = nullptr;
  }

  // Machine i read and given its generated meshes on a fresh scene; its layout.
  dg::cab::Layout Enter(kktest::MachineScene& scene, int i) {
    MachineIndex = static_cast<uint8_t>(i);
    std::string title;
    EXPECT_TRUE(text_.ReadMachineFile(title)) << MachineFileError;
    const std::string entry = (*MachineList)[i];
    const std::string name = entry.substr(0, entry.size() - 4);
    const dg::machine::Source* src = nullptr;
    int index = 0;
    for (size_t k = 0; k < sources_.size(); ++k)
      if (sources_[k].name == name) src = &sources_[k], index = int(k);
    EXPECT_NE(src, nullptr) << name;
    dg::cab::Layout L = dg::cab::MakeLayout(*src, index);
    // Slots the machine ships nothing for stay empty; the others hold its meshes.
    for (TKXModel** slot : ModelSlots(MachineModels)) {
      delete *slot;
      *slot = nullptr;
    }
    for (TKXModel*& m : Extra.Meshes) {
      delete m;
      m = nullptr;
    }
    bounds_.clear();
    for (const auto& [file, mesh] : dg::MachineMeshes(L)) {
      TKXModel** slot = SlotOf(file, L.reel);
      EXPECT_NE(slot, nullptr) << file;
      if (!slot) continue;
      scene.Put(*slot, file, mesh);
      bounds_[file] = BoundsOf(mesh);
    }
    const dg::cab::Assets& A = L.assets;
    TMachineState& m = Machine;
    if (L.reel) {
      m.HasDigitDisplay = A.digitMesh, m.HasGlassMesh = A.glasMesh, m.HasCoinMesh = A.coinMesh;
      m.HasJackpotMesh = A.jackpotMesh, m.HasPlayCoinMesh = A.playCoinMesh, m.HasBackWallMesh = A.backWallMesh;
    } else {
      m.HasWallMesh = 1;
      HasMoneyTrayMesh = A.moneyTray, HasBigRollerMesh = A.bigRoller;
    }
    return L;
  }

  // One frame drawn; the places its cell draws cover.
  void Draw(kktest::MachineScene& scene) {
    scene.Clear();
    MainGame->DrawMachine();
    std::string texture;
    bool cells = false;
    float c[4] = {1, 1, 0, 0};
    for (const std::string& e : scene.Events()) {
      if (e.rfind("T0:", 0) == 0) {
        texture = e.substr(3);
      } else if (e.rfind("ttf:", 0) == 0) {
        cells = e == "ttf:COUNT2";
      } else if (e.rfind("C:", 0) == 0) {
        std::sscanf(e.c_str() + 2, "%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]);
      } else if (e.rfind("D:", 0) == 0 && cells) {
        const std::string model = e.substr(2);
        const auto b = bounds_.find(model);
        if (b == bounds_.end()) continue;
        const UVBounds& uv = b->second;
        places_.insert(Key(Place{texture, model, c[2] + c[0] * uv.u0, c[3] + c[1] * uv.v0, c[2] + c[0] * uv.u1,
                                 c[3] + c[1] * uv.v1}));
      }
    }
  }

  // Every state that chooses a cell, each in the blink phases of 150, 200, 280, 300 and
  // 500 ms (even and odd).
  void DrawEveryState(kktest::MachineScene& scene, const dg::cab::Layout& L) {
    TMachineState& m = Machine;
    auto phases = [&] {
      for (uint32_t tick : {0u, 150u, 200u, 280u, 300u, 500u}) {
        FrameTick = tick;
        Draw(scene);
      }
    };
    CompetitionMode = 1;  // the coin-slot lamp takes no coin
    for (int lit = 0; lit < 2; ++lit) {
      const uint8_t v = static_cast<uint8_t>(lit);
      for (int i = 19; i <= 24; ++i) m.HoverFlags[i] = v;
      for (auto& b : m.ButtonLit) b = v;
      for (auto& b : m.LampState) b = v;
      for (auto& b : m.SpecialLamps) b = v;
      m.JackpotHit = v;
      NewMoneyHiscore = v;
      m.Balance = lit ? 100 : 0;
      MoneyHiscore = 0;
      m.CoinsAccepted = v;
      m.AutoStopOn = m.AutoRiskOn = v;
      m.ExtraButtonArmed = v;
      m.AllRiskRowLampsLit = v;
      Nudge.Nudging = v;
      Nudge.NudgesLeft = lit ? Nudge.MaxNudges : 0;
      Nudge.Counter = lit ? Nudge.MaxNudges : 0;
      m.Credit = m.CreditTarget = lit ? 98765 : 0;
      m.BetPerGame = 10;
      m.SpecialGames = m.SpecialGamesTarget = static_cast<uint16_t>(lit ? 7 : 0);
      Extra.RoundFeatureFlag = v;
      m.TrayCount = lit ? 5 : 0;
      m.TrayAlpha = 255;
      for (int running = 0; running < 2; ++running) {
        for (auto& r : m.ReelRunning) r = static_cast<uint8_t>(running);
        for (int state : {0, 5, 44, 45, 101, 102, 104, 105, 106, 107, 110, 125, 128, 150, 151, 251}) {
          m.GameState = static_cast<uint8_t>(state);
          const bool ladder = state >= 104 && state <= 106;
          for (int pos : ladder ? std::vector<int>{0, -3, 3, -11, 11} : std::vector<int>{-3}) {
            m.RiskPos = static_cast<int8_t>(pos);
            m.RiskValue = lit ? 100 : 0;
            m.RiskBlinkCount = v;
            phases();
          }
        }
      }
      m.GameOver = v;
      phases();
      m.GameOver = 0;
    }
    // Every chase field lit in turn, every feature mode of the chaser, the feature counters.
    m.GameState = 105;
    for (int g = 0; g < 14; ++g) {
      m.ChasePos = static_cast<uint8_t>(g);
      Draw(scene);
    }
    m.ChasePos = 255;
    for (int mode = 0; mode <= 4; ++mode) {
      Extra.FeatureMode = static_cast<uint8_t>(mode);
      m.GameState = 150;
      phases();
    }
    for (int c0 = 0; c0 < 3 && Extra.Counters.size() >= 3; ++c0) {
      Extra.Counters[0] = Extra.Counters[1] = static_cast<uint8_t>(c0);
      m.SpecialGames = 0;
      Draw(scene);
    }
    // Every offered bet level (the bet coins of the reel cabinets).
    for (int level = 1; level <= 8; ++level) {
      if (L.reel && !m.BetLevels[level]) continue;
      m.BetLevel = static_cast<uint8_t>(level);
      m.GameState = 5;
      Draw(scene);
    }
    CompetitionMode = 0;
  }

  std::string Key(const Place& p) {
    char b[200];
    std::snprintf(b, sizeof b, "%s|%s|%.5f|%.5f|%.5f|%.5f", p.texture.c_str(), p.model.c_str(), p.u0, p.v0, p.u1, p.v1);
    all_[b] = p;
    return b;
  }

  std::unique_ptr<kktest::CurrentDirGuard> dir_;
  TMenuText text_;
  TMainGame game_;
  std::vector<dg::machine::Source> sources_;
  std::map<std::string, UVBounds> bounds_;
  std::set<std::string> places_;
  std::map<std::string, Place> all_;
};

TEST_F(AtlasCells, NoTwoPicturesOfADemoMachineShareAPlaceAndEachLiesInsideItsTexture) {
  ASSERT_EQ(MachineList->Count(), 7);
  for (int i = 0; i < MachineList->Count(); ++i) {
    kktest::MachineScene scene;
    const dg::cab::Layout L = Enter(scene, i);
    SCOPED_TRACE(L.name);
    places_.clear();
    DrawEveryState(scene, L);
    std::vector<Place> places;
    for (const std::string& k : places_) places.push_back(all_[k]);
    // The check reaches the atlases of both families.
    std::set<std::string> textures;
    for (const Place& p : places) textures.insert(p.texture);
    EXPECT_TRUE(textures.count("LICHTER")) << "no cell drawn on LICHTER";
    for (const Place& p : places) {
      constexpr float e = 1e-4f;
      EXPECT_TRUE(p.u0 >= -e && p.v0 >= -e && p.u1 <= 1 + e && p.v1 <= 1 + e) << p.Text() << " leaves its texture";
    }
    for (size_t a = 0; a < places.size(); ++a)
      for (size_t b = a + 1; b < places.size(); ++b) {
        const Place &p = places[a], &q = places[b];
        if (p.texture != q.texture || p.Same(q) || SharedRollerBand(p, q)) continue;
        EXPECT_FALSE(p.Overlaps(q)) << p.Text() << " overlaps " << q.Text();
      }
  }
}

}  // namespace
