// Machine assets: the load rules of both cabinet families on fixture folders written by
// the generator's own emitter (pictures of distinct sizes, so a slot tells which file it
// holds), the ".LOW" folder rule, presence and alpha flags, what stays from the previous
// machine, required files that are missing or broken, and the machine sounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/machine_globals.h"
#include "datagen/paint/canvas.h"
#include "datagen/datagen.h"
#include "datagen/model/mesh3ds.h"
#include "datagen/model/modeller.h"
#include "datagen/paint/png_writer.h"
#include "framework/u_Encrypt.h"
#include "framework/u_kxmodel.h"
#include "framework/u_music.h"
#include "framework/u_texture.h"
#include "game/u_MainGame.h"
#include "platform/text.h"
#include "shell/u_Variables.h"
#include "support/audio_fixtures.h"
#include "support/model_device.h"
#include "support/temp_tree.h"

namespace {

// A data folder of fixture files, enciphered as the game reads them.
class Tree {
 public:
  Tree() { dg::BeginOutput(dir.Str()); }
  // A w x w picture (RGB for .ZQG, RGBA for .ZQP).
  void Picture(const std::string& path, int w) {
    dg::Emit(path, dg::EncodePng(dg::Canvas(w, w, dg::Rgb(0x808080)), dg::PngKindFor(path)), dg::Req::Optional);
  }
  // A mesh of n boxes (n objects); its left side lies at x = its tag, which tells every
  // mesh file of the tree from the others.
  void Mesh(const std::string& path, int n = 1) {
    const float tag = static_cast<float>(++meshes);
    dg::Mesh m;
    for (int i = 0; i < n; ++i) {
      dg::MeshObject o;
      o.name = "BOX" + std::to_string(i);
      dg::AddBox(o, {tag, -1, -1.0f - i}, {tag + 2, 1, 1.0f + i});
      m.objects.push_back(o);
    }
    tags[path] = meshes;
    dg::Emit(path, dg::Write3DS(m), dg::Req::Optional);
  }
  int meshes = 0;
  std::map<std::string, int> tags;
  void Garbage(const std::string& path) { dg::Emit(path, dg::Bytes(64, 0x5A), dg::Req::Optional); }
  void Bytes(const std::string& path, const dg::Bytes& b) { dg::Emit(path, b, dg::Req::Optional); }
  kktest::TempDir dir;
};

const char* const kReelMeshes[] = {"AUTOMAT", "RISIKO",  "ZRISIKO", "JACKPOT", "COIN",    "EINWURF", "MUNZAEIN",
                                   "CASHOUT", "PLAYCOIN", "TASTER", "RUCKWAND", "HEBEL",  "SPWALZE", "NUDGEUP",
                                   "NUDGEDN", "NUDGE",   "ENDNUDGE", "ElDM",    "ELPF",    "GLAS"};
const char* const kMoneyMeshes[] = {"AUTOMAT", "GLAS",  "RISKINFO", "GELDFACH", "RISIKO", "TASTER", "SCHEIBE",
                                    "RUCKWAND", "CASHOUT", "NOMORESSP", "EINWURF", "MUNZAEIN", "WALZE", "WALZEBIG",
                                    "Z100",    "Z9",    "Z2",       "ZRISIKO",  "ZRISKRN", "ZGOLD",  "SPWALZE",
                                    "ElDM",    "ELPF"};

class Assets : public ::testing::Test {
 protected:
  void SetUp() override {
    BaseSeed = FixedBaseSeed;
    MachineList = new plat::StringList();
    for (const char* m : {"BARE.txt", "FULL.txt", "MONEY.txt", "MONEY2.txt"}) MachineList->Add(m);
    TextureQuality = 0;
    MaxTextureWidth = 2048;
    // The shared files every installation has.
    tree.Picture("TEXTURES\\SPHERE.ZQG", 16);
    tree.Picture("TEXTURES\\SPHERE2.ZQG", 18);
    tree.Picture("TEXTURES\\RLICHTER.ZQG", 20);
    tree.Picture("TEXTURES\\BACK.ZQG", 22);
    tree.Picture("TEXTURES\\ROOM.ZQG", 24);
    tree.Mesh("MESHES\\WAND.ZQM", 2);
    // A reel machine with its whole own set.
    const std::string T = "TEXTURES\\FULL";
    for (const std::string& f : {T, T + ".LOW"}) {
      const int k = f == T ? 2 : 1;
      tree.Picture(f + "\\SPHERE.ZQG", 30 * k);
      tree.Picture(f + "\\SPHERE2.ZQG", 31 * k);
      tree.Picture(f + "\\SCHEIBEN.ZQG", 32 * k);
      tree.Picture(f + "\\GLAS.ZQG", 33 * k);
      tree.Picture(f + "\\LICHTER.ZQP", 34 * k);
      tree.Picture(f + "\\RLICHTER.ZQG", 35 * k);
      tree.Picture(f + "\\BACK.ZQP", 36 * k);
      tree.Picture(f + "\\ROOM.ZQG", 37 * k);
    }
    for (const char* m : kReelMeshes) tree.Mesh(std::string("MESHES\\FULL\\") + m + ".ZQM");
    tree.Mesh("MESHES\\FULL\\ROOM.ZQM", 3);
    // A reel machine with only its discs and an alpha glass.
    tree.Picture("TEXTURES\\BARE\\SCHEIBEN.ZQG", 40);
    tree.Picture("TEXTURES\\BARE\\GLAS.ZQP", 41);
    // A money machine with its own set, the risk-row lamps as a picture and two Extras.
    tree.Picture("TEXTURES\\MONEY\\SPHERE.ZQG", 50);
    tree.Picture("TEXTURES\\MONEY\\SPHERE2.ZQG", 51);  // never loaded on this cabinet
    tree.Picture("TEXTURES\\MONEY\\SCHEIBEN.ZQG", 52);
    tree.Picture("TEXTURES\\MONEY\\GLAS.ZQP", 53);
    tree.Picture("TEXTURES\\MONEY\\LICHTER.ZQG", 54);
    tree.Picture("TEXTURES\\MONEY\\RLICHTER.ZQP", 55);
    tree.Picture("TEXTURES\\MONEY\\RLichtRn.ZQG", 56);
    tree.Picture("TEXTURES\\MONEY\\Extra0.ZQG", 57);
    for (const char* m : kMoneyMeshes) tree.Mesh(std::string("MESHES\\MONEY\\") + m + ".ZQM");
    tree.Mesh("MESHES\\MONEY\\Extra0.ZQM");
    tree.Mesh("MESHES\\MONEY\\Extra1.ZQM");
    // A second money machine: alpha lights, risk-row and Extra pictures, no tray or big roller.
    tree.Picture("TEXTURES\\MONEY2\\SCHEIBEN.ZQG", 60);
    tree.Picture("TEXTURES\\MONEY2\\GLAS.ZQP", 61);
    tree.Picture("TEXTURES\\MONEY2\\LICHTER.ZQP", 62);
    tree.Picture("TEXTURES\\MONEY2\\RLichtRn.ZQP", 63);
    tree.Picture("TEXTURES\\MONEY2\\Extra0.ZQP", 64);
    tree.Mesh("MESHES\\MONEY2\\WAND.ZQM", 4);
    tree.Mesh("MESHES\\MONEY2\\Extra0.ZQM");
    dir = std::make_unique<kktest::CurrentDirGuard>(tree.dir.Path());
  }
  void TearDown() override {
    kktest::ReleaseMachineGlobals();
    HasMoneyTrayMesh = HasBigRollerMesh = 0;
    TextureMipLevels[0] = TextureMipLevels[1] = 0;
    CursorColour = CursorHoverColour = 0;
    delete MachineList;
    MachineList = nullptr;
    MachineIndex = 0;
  }

  // Selects the machine (by its list entry) as the definition reader would leave it.
  void Load(const std::string& name, bool textures = true, bool meshes = true) {
    for (int i = 0; i < MachineList->Count(); ++i)
      if ((*MachineList)[i] == name + ".txt") MachineIndex = static_cast<uint8_t>(i);
    Machine.IsReelMachine = name == "FULL" || name == "BARE" ? 1 : 0;
    // Distinct counts, so a texture loaded with the other count shows.
    TextureMipLevels[0] = 3;
    TextureMipLevels[1] = 2;
    Extra.TextureCount = name.compare(0, 5, "MONEY") == 0 ? 1 : 0;
    Extra.MeshCount = name == "MONEY" ? 2 : name == "MONEY2" ? 1 : 0;
    game.LoadMachineAssets(textures, meshes);
  }

  static int W(const TKXTexture& t) { return t.Texture ? t.Width : -1; }
  static int Levels(const TKXTexture& t) { return t.Texture ? static_cast<int>(t.Texture->GetLevelCount()) : -1; }
  // The tag of the mesh file a model slot holds (-1: none or not loaded).
  static int Tag(const TKXModel* m) {
    return m && m->Loaded ? static_cast<int>(std::lround(m->BoxCorners[0].x)) : -1;
  }
  int TagOf(const std::string& path) { return tree.tags.at(path); }

  RecordingEngine rec;
  Tree tree;
  std::unique_ptr<kktest::CurrentDirGuard> dir;
  TMainGame game;
};

}  // namespace

TEST_F(Assets, ReelMachineWithItsOwnSetTakesEveryOwnFileWithItsFlags) {
  Load("FULL");
  const TMachineTextures& t = MachineTextures;
  EXPECT_EQ(W(t.Sphere), 60);
  EXPECT_EQ(W(t.Sphere2), 62);
  EXPECT_EQ(W(t.Scheiben), 64);
  EXPECT_EQ(W(t.Glas), 66);
  EXPECT_EQ(W(t.Lichter), 68);
  EXPECT_EQ(W(t.RLichter), 70);
  EXPECT_EQ(W(t.Back), 72);
  EXPECT_EQ(W(t.Room), 74);
  // The sphere maps take one level, the reel band the disc count, the rest the machine count.
  EXPECT_EQ(Levels(t.Sphere), 1);
  EXPECT_EQ(Levels(t.Sphere2), 1);
  EXPECT_EQ(Levels(t.Scheiben), 2);
  for (const TKXTexture* x : {&t.Glas, &t.Lichter, &t.RLichter, &t.Back, &t.Room}) EXPECT_EQ(Levels(*x), 3);
  EXPECT_EQ(Machine.GlassAlphaVariant, 0);
  EXPECT_EQ(Machine.LightsAlphaVariant, 1);
  EXPECT_EQ(Machine.RiskLightsAlphaVariant, 0);
  EXPECT_EQ(Machine.BackAlphaVariant, 1);
  EXPECT_EQ(CursorColour, 0xCCFFFF00u);
  EXPECT_EQ(CursorHoverColour, 0xCC00FF00u);
  for (uint8_t flag : {Machine.HasGlassMesh, Machine.HasCoinMesh, Machine.HasJackpotMesh, Machine.HasPlayCoinMesh,
                       Machine.HasBackWallMesh, Machine.HasDigitDisplay})
    EXPECT_EQ(flag, 1);
  // Every slot of the family holds a loaded model; the room is the machine's own.
  for (TKXModel** slot : ModelSlots(MachineModels)) {
    if (slot == &MachineModels.Scheibe || slot == &MachineModels.Walze || slot == &MachineModels.NoMoreSSP) {
      EXPECT_EQ(*slot, nullptr);
      continue;
    }
    ASSERT_NE(*slot, nullptr);
    EXPECT_TRUE((*slot)->Loaded);
  }
  EXPECT_EQ(Tag(MachineModels.Room), TagOf("MESHES\\FULL\\ROOM.ZQM"));
  EXPECT_EQ(Tag(MachineModels.Hebel), TagOf("MESHES\\FULL\\HEBEL.ZQM"));
  EXPECT_EQ(Tag(MachineModels.SmallParts[1]), TagOf("MESHES\\FULL\\NUDGEDN.ZQM"));
}

TEST_F(Assets, ReelFolderWithOnlyDiscsAndGlassFallsBackAndKeepsThePreviousMachine) {
  Load("FULL");
  std::vector<int> before;
  for (TKXModel** slot : ModelSlots(MachineModels)) before.push_back(Tag(*slot));
  const plat::TexturePtr lights = MachineTextures.Lichter.Texture;
  Load("BARE");
  const TMachineTextures& t = MachineTextures;
  EXPECT_EQ(W(t.Sphere), 16) << "shared SPHERE";
  EXPECT_EQ(W(t.Sphere2), 18) << "shared SPHERE2";
  EXPECT_EQ(W(t.Scheiben), 40);
  EXPECT_EQ(W(t.Glas), 41);
  EXPECT_EQ(Machine.GlassAlphaVariant, 1);
  EXPECT_EQ(t.Lichter.Texture, lights) << "LICHTER keeps the previous machine's texture";
  EXPECT_EQ(Machine.LightsAlphaVariant, 0);
  EXPECT_EQ(W(t.RLichter), 20);
  EXPECT_EQ(W(t.Back), 22);
  EXPECT_EQ(W(t.Room), 24);
  EXPECT_EQ(Machine.BackAlphaVariant, 0);
  // Flags of absent meshes are cleared, the digit display included.
  for (uint8_t flag : {Machine.HasGlassMesh, Machine.HasCoinMesh, Machine.HasJackpotMesh, Machine.HasPlayCoinMesh,
                       Machine.HasBackWallMesh, Machine.HasDigitDisplay})
    EXPECT_EQ(flag, 0);
  // Every model slot but the room keeps the previous model; the room is the shared wall.
  const auto now = ModelSlots(MachineModels);
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] != &MachineModels.Room) {
      EXPECT_EQ(Tag(*now[i]), before[i]) << "slot " << i;
    }
  EXPECT_EQ(Tag(MachineModels.Room), TagOf("MESHES\\WAND.ZQM")) << "the shared WAND";
}

TEST_F(Assets, LowFolderServesLowQualityAndSmallTextureLimitsOnly) {
  const struct {
    uint8_t quality;
    uint16_t maxWidth;
    int scheiben;
  } cases[] = {{1, 2048, 32}, {0, 512, 32}, {0, 256, 32}, {0, 1024, 64}, {2, 2048, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.quality) + " / " + std::to_string(c.maxWidth));
    TextureQuality = c.quality;
    MaxTextureWidth = c.maxWidth;
    Load("FULL");
    EXPECT_EQ(W(MachineTextures.Scheiben), c.scheiben);
    EXPECT_EQ(W(MachineTextures.Sphere), c.scheiben == 32 ? 30 : 60);
  }
  // The shared files come from TEXTURES itself in either case; BARE has no ".LOW" folder,
  // so its required disc texture is missing there and the slot keeps the previous one.
  TextureQuality = 1;
  testing::internal::CaptureStderr();
  Load("BARE");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("TEXTURES\\BARE.LOW\\SCHEIBEN.ZQG"), std::string::npos);
  EXPECT_EQ(W(MachineTextures.Sphere), 16);
  EXPECT_EQ(W(MachineTextures.Sphere2), 18);
  EXPECT_EQ(W(MachineTextures.Scheiben), 64);
}

TEST_F(Assets, MoneyCabinetLoadsItsOwnRulesFlagsAndExtras) {
  Load("FULL");
  Load("MONEY");
  const TMachineTextures& t = MachineTextures;
  EXPECT_EQ(W(t.Sphere), 50);
  EXPECT_EQ(W(t.Sphere2), 62) << "SPHERE2 is not loaded on the money cabinet";
  EXPECT_EQ(W(t.Glas), 53);
  EXPECT_EQ(Levels(t.Sphere), 1);
  EXPECT_EQ(Levels(t.Scheiben), 2);
  for (const TKXTexture* x : std::initializer_list<const TKXTexture*>{&t.Glas, &t.Lichter, &t.RLichter, &t.Back, &t.Room, &Extra.Texture})
    EXPECT_EQ(Levels(*x), 3);
  EXPECT_EQ(Machine.GlassAlphaVariant, 1) << "always the alpha glass";
  EXPECT_EQ(W(t.Lichter), 54);
  EXPECT_EQ(Machine.LightsAlphaVariant, 0);
  EXPECT_EQ(W(t.RLichter), 55);
  EXPECT_EQ(Machine.RiskLightsAlphaVariant, 1);
  EXPECT_EQ(W(t.Room), 56) << "the risk-row lamps in the ROOM slot";
  EXPECT_EQ(Machine.RiskRowAlphaVariant, 0);
  EXPECT_EQ(W(t.Back), 22);
  EXPECT_EQ(W(Extra.Texture), 57);
  EXPECT_EQ(Extra.AlphaVariant[0], 0);
  EXPECT_EQ(Machine.HasWallMesh, 1);
  EXPECT_EQ(Machine.HasDigitDisplay, 0) << "even with ElDM present";
  EXPECT_EQ(HasMoneyTrayMesh, 1);
  EXPECT_EQ(HasBigRollerMesh, 1);
  EXPECT_EQ(Tag(MachineModels.Room), TagOf("MESHES\\WAND.ZQM")) << "the shared WAND";
  for (int n = 0; n < 2; ++n) EXPECT_EQ(Tag(Extra.Meshes[n]), TagOf("MESHES\\MONEY\\Extra" + std::to_string(n) + ".ZQM"));
  EXPECT_EQ(Extra.Meshes[2], nullptr);
  // Every slot now holds the money cabinet's file of that slot.
  const TMachineModels& s = MachineModels;
  const std::pair<TKXModel*, const char*> slots[] = {
      {s.Automat, "AUTOMAT"}, {s.Glas, "GLAS"},       {s.EndNudge, "RISKINFO"},   {s.Hebel, "GELDFACH"},
      {s.Risiko, "RISIKO"},   {s.Taster, "TASTER"},   {s.Scheibe, "SCHEIBE"},     {s.Ruckwand, "RUCKWAND"},
      {s.Cashout, "CASHOUT"}, {s.NoMoreSSP, "NOMORESSP"}, {s.Einwurf, "EINWURF"}, {s.MunzaEin, "MUNZAEIN"},
      {s.Walze, "WALZE"},     {s.Jackpot, "WALZEBIG"}, {s.SmallParts[2], "Z100"}, {s.SmallParts[0], "Z9"},
      {s.SmallParts[1], "Z2"}, {s.ZRisiko, "ZRISIKO"}, {s.PlayCoin, "ZRISKRN"},   {s.Coin, "ZGOLD"},
      {s.SpWalze, "SPWALZE"}, {s.ElDM, "ElDM"},       {s.ELPF, "ELPF"}};
  for (const auto& [model, file] : slots)
    EXPECT_EQ(Tag(model), TagOf(std::string("MESHES\\MONEY\\") + file + ".ZQM")) << file;

  Load("MONEY2");
  EXPECT_EQ(W(t.Lichter), 62);
  EXPECT_EQ(Machine.LightsAlphaVariant, 1);
  EXPECT_EQ(W(t.Room), 63);
  EXPECT_EQ(Machine.RiskRowAlphaVariant, 1);
  EXPECT_EQ(W(t.RLichter), 20);
  EXPECT_EQ(Machine.RiskLightsAlphaVariant, 0);
  EXPECT_EQ(W(Extra.Texture), 64);
  EXPECT_EQ(Extra.AlphaVariant[0], 1);
  EXPECT_EQ(HasMoneyTrayMesh, 0);
  EXPECT_EQ(HasBigRollerMesh, 0);
  EXPECT_EQ(Tag(MachineModels.Hebel), TagOf("MESHES\\MONEY\\GELDFACH.ZQM")) << "the old tray stays, flagged absent";
  EXPECT_EQ(Tag(MachineModels.Room), TagOf("MESHES\\MONEY2\\WAND.ZQM")) << "its own WAND";

  // A reel machine leaves the wall flag as the money machine set it.
  Load("BARE");
  EXPECT_EQ(Machine.HasWallMesh, 1);
}

TEST_F(Assets, TextureReloadKeepsTheModelsAndRecomputesTheAlphaFlags) {
  Load("FULL");
  TKXModel* const automat = MachineModels.Automat;
  TKXModel* const room = MachineModels.Room;
  Machine.LightsAlphaVariant = 0;
  Machine.GlassAlphaVariant = 1;
  TextureQuality = 1;
  Load("FULL", true, false);
  EXPECT_EQ(W(MachineTextures.Scheiben), 32);
  EXPECT_EQ(Machine.LightsAlphaVariant, 1);
  EXPECT_EQ(Machine.GlassAlphaVariant, 0);
  EXPECT_EQ(MachineModels.Automat, automat);  // not even released
  EXPECT_EQ(MachineModels.Room, room);
}

TEST_F(Assets, MissingRequiredFilesEndTheLoadWithAMessageNamingThem) {
  struct Case {
    const char* removed;  // a file of FULL removed before the load
    const char* named;
  };
  const Case cases[] = {{"TEXTURES\\FULL\\SCHEIBEN.ZQG", "TEXTURES\\FULL\\SCHEIBEN.ZQG"},
                        {"TEXTURES\\FULL\\GLAS.ZQG", "TEXTURES\\FULL\\GLAS.ZQP"},
                        {"TEXTURES\\BACK.ZQG", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    kktest::CurrentDirGuard here(tree.dir.Path());
    std::string path = c.removed;
    for (char& ch : path)
      if (ch == '\\') ch = '/';
    const std::string saved = kktest::ReadDiskFile(tree.dir.Path() / path);
    std::filesystem::remove(tree.dir.Path() / path);
    MachineTextures = TMachineTextures{};
    testing::internal::CaptureStderr();
    Load("FULL");
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.named) {
      EXPECT_NE(err.find(c.named), std::string::npos) << err;
      // What was loaded before stays; nothing after the missing file is loaded.
      EXPECT_EQ(W(MachineTextures.Sphere2), 62);
      EXPECT_EQ(W(MachineTextures.RLichter), -1);
    } else {
      // The shared back wall is read only when a machine lacks its own.
      EXPECT_EQ(err, "");
      EXPECT_EQ(W(MachineTextures.Room), 74);
    }
    kktest::WriteDiskFile(tree.dir.Path() / path, saved);
  }
  // The shared wall missing for a reel machine without a room: an empty room model, then
  // the load ends.
  std::filesystem::remove(tree.dir.Path() / "MESHES" / "WAND.ZQM");
  testing::internal::CaptureStderr();
  Load("BARE");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("MESHES\\WAND.ZQM"), std::string::npos) << err;
  ASSERT_NE(MachineModels.Room, nullptr);
  EXPECT_FALSE(MachineModels.Room->Loaded);
}

TEST_F(Assets, BrokenPicturesAndMeshesLeaveEmptySlotsAndTheLoadGoesOn) {
  tree.Garbage("TEXTURES\\BARE\\SCHEIBEN.ZQG");
  tree.Garbage("MESHES\\BARE\\AUTOMAT.ZQM");
  tree.Mesh("MESHES\\BARE\\TASTER.ZQM");
  testing::internal::CaptureStderr();
  Load("BARE");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(MachineTextures.Scheiben.Texture, nullptr);
  EXPECT_EQ(W(MachineTextures.Glas), 41) << "the load went on";
  ASSERT_NE(MachineModels.Automat, nullptr);
  EXPECT_FALSE(MachineModels.Automat->Loaded);
  ASSERT_NE(MachineModels.Taster, nullptr);
  EXPECT_TRUE(MachineModels.Taster->Loaded);
}

// What a load left in the texture slots and flags, with the messages it gave.
struct LoadResult {
  std::vector<std::string> slots;
  std::string messages;
  bool operator==(const LoadResult&) const = default;
};

std::ostream& operator<<(std::ostream& o, const LoadResult& r) {
  for (const std::string& s : r.slots) o << s << "; ";
  return o << "messages: " << r.messages;
}

// The pictures of the selected machine decoded ahead on the worker (as the start-up does
// from the settings on) load into the same slots, levels, pixels and flags as the load on
// its own, also when a file is removed after the worker read it, a picture is broken,
// the worker is stopped before the load or some textures went to the device before it.
TEST_F(Assets, PicturesDecodedAheadLoadAsTheLoadAloneDoes) {
  tree.Garbage("TEXTURES\\MONEY2\\GLAS.ZQP");
  // The machine files, as far as the worker reads them: the level counts of lines 67 and
  // 68, those Load sets (3 and 2) but for MONEY2, whose textures are then made anew.
  for (const char* m : {"FULL", "BARE", "MONEY", "MONEY2"}) {
    std::string text;
    for (int line = 1; line <= 68; ++line)
      text += (line == 67 ? (std::string(m) == "MONEY2" ? "1" : "3") : line == 68 ? "2" : "0") + std::string("\r\n");
    tree.Bytes(std::string("Machines\\") + m + ".txt", dg::Bytes(text.begin(), text.end()));
  }
  struct Case {
    const char* machine;
    const char* removedAfterPrefetch;  // a Windows path, or none
    bool stopBeforeLoad;
    int handedOver;  // textures given to the device before the load, as loading frames do
  };
  const Case cases[] = {{"FULL", nullptr, false, 0},
                        {"FULL", nullptr, false, 3},
                        {"BARE", nullptr, false, 0},
                        {"MONEY", nullptr, false, 20},
                        {"MONEY2", nullptr, false, 20},  // its glass is broken, its counts others
                        {"FULL", "TEXTURES\\FULL\\GLAS.ZQG", false, 0},
                        {"FULL", "TEXTURES\\FULL\\SCHEIBEN.ZQG", false, 20},
                        {"FULL", nullptr, true, 0}};
  auto slots = [] {
    LoadResult r;
    auto add = [&r](const char* slot, const TKXTexture& t) {
      std::string d = std::string(slot) + " " + std::to_string(W(t)) + " " + std::to_string(Levels(t));
      if (t.Texture) {
        d += " " + std::to_string(t.Format);
        const uint8_t* p = t.Texture->LevelData(0);
        uint64_t sum = 0;
        for (size_t i = 0; i < size_t(t.Texture->Width(0)) * t.Texture->Height(0) * 4; ++i) sum = sum * 31 + p[i];
        d += " " + std::to_string(sum);
      }
      r.slots.push_back(d);
    };
    const TMachineTextures& t = MachineTextures;
    add("sphere", t.Sphere), add("sphere2", t.Sphere2), add("discs", t.Scheiben), add("glass", t.Glas);
    add("lights", t.Lichter), add("risk", t.RLichter), add("back", t.Back), add("room", t.Room);
    add("extra", Extra.Texture);
    r.slots.push_back("alpha " + std::to_string(Machine.GlassAlphaVariant) + std::to_string(Machine.LightsAlphaVariant) +
                      std::to_string(Machine.RiskLightsAlphaVariant) + std::to_string(Machine.RiskRowAlphaVariant) +
                      std::to_string(Machine.BackAlphaVariant) + std::to_string(Extra.AlphaVariant[0]));
    return r.slots;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + (c.removedAfterPrefetch ? std::string(" without ") + c.removedAfterPrefetch : "") +
                 (c.stopBeforeLoad ? " stopped" : "") + " handed over " + std::to_string(c.handedOver));
    std::string removed, saved;
    if (c.removedAfterPrefetch) {
      removed = c.removedAfterPrefetch;
      for (char& ch : removed)
        if (ch == '\\') ch = '/';
      saved = kktest::ReadDiskFile(tree.dir.Path() / removed);
    }
    LoadResult alone, ahead;
    for (LoadResult* r : {&alone, &ahead}) {
      kktest::ReleaseMachineGlobals();
      for (int i = 0; i < MachineList->Count(); ++i)
        if ((*MachineList)[i] == std::string(c.machine) + ".txt") MachineIndex = static_cast<uint8_t>(i);
      if (r == &ahead) {
        game.PrefetchMachinePictures();
        // The worker is done with these small pictures well before: the removal comes
        // after it read the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 0; i < c.handedOver; ++i) game.HandOverPrefetchedTexture();
        if (c.stopBeforeLoad) game.StopMachinePrefetch();
      }
      if (!removed.empty()) std::filesystem::remove(tree.dir.Path() / removed);
      testing::internal::CaptureStderr();
      Load(c.machine);
      r->messages = testing::internal::GetCapturedStderr();
      r->slots = slots();
      if (!removed.empty()) kktest::WriteDiskFile(tree.dir.Path() / removed, saved);
    }
    EXPECT_EQ(ahead, alone);
  }
}

TEST_F(Assets, MissingMachineSoundsFallBackToTheSharedClick) {
  if (!kktest::AudioAvailable()) GTEST_SKIP() << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  TKXMusicEngine engine;
  ASSERT_EQ(engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO), plat::S_OK);
  const kktest::Bytes fallback = kktest::SineWave(0.05, 300), own = kktest::SineWave(0.07, 900);
  tree.Bytes("SOUNDS\\X\\0.ZQV", fallback);
  tree.Bytes("SOUNDS\\FULL\\3.ZQV", own);
  // Slot 1 and the six menu sounds come first.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(engine.LoadSoundFromStream(fallback, int(fallback.size()), false, 0), plat::S_OK);
  MusicEngine = &engine;
  Load("FULL", false, false);
  game.LoadMachineSounds();
  MusicEngine = nullptr;
  EXPECT_EQ(MachineSoundLast, 22);
  ASSERT_EQ(engine.SoundCount, 30);
  auto samples = [&](int slot) { return engine.Sounds[size_t(slot - 1)]->Segment->data; };
  const auto ownData = samples(11), fallbackData = samples(8);
  EXPECT_NE(ownData, fallbackData);
  for (int slot = 8; slot <= 30; ++slot)
    if (slot != 11) {
      EXPECT_EQ(samples(slot), fallbackData) << "slot " << slot;
    }
}
