// Machine assets: the selected machine's textures and meshes, loaded by cabinet family
// into the shared slots with their fallbacks and presence and alpha flags, and its 23
// sounds. A file the family needs that is missing ends the load with a message naming it.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_kxmodel.h"
#include "framework/u_music.h"
#include "framework/u_texture.h"
#include "game/u_MainGame.h"
#include "platform/dialogs.h"
#include "platform/dx_texture.h"
#include "platform/files.h"
#include "shell/u_Variables.h"

namespace {

bool Exists(const std::string& path) { return plat::FileExists(path); }

// The folder of the machine's textures at the chosen quality.
std::string TextureFolder(const std::string& m) {
  return "TEXTURES\\" + m + (TextureQuality == 1 || MaxTextureWidth <= 512 ? ".LOW" : "");
}

// The machine's textures made on a worker thread ahead of their use. The worker reads,
// deciphers and decodes the files and makes textures of no device from them, which is
// what LoadTexture does but for handing them to the device: it shares nothing with the
// game and passes each texture on under a lock. The main thread hands one finished
// texture per loading frame to the device (which uploads it), so the uploads spread over
// the frames, and takes them for the slots after joining the worker. One worker, so the
// picture decoder never runs on two threads at once; the main thread decodes nothing
// while it runs (the loading steps between the settings and the machine load no
// picture), and it is joined before the main thread loads pictures again.
class TexturePrefetch {
 public:
  // The levels a picture is made with: one, or the machine file's count for its pictures
  // or for its reel band.
  enum class Levels { One, Machine, Discs };
  struct Group {
    Levels levels;
    std::vector<std::string> paths;  // alternatives: the first that exists is made
  };
  struct Made {
    int32_t mips = 0;
    plat::TexturePtr texture;
    plat::D3DXIMAGE_INFO info;
  };

  ~TexturePrefetch() { Stop(); }

  // machineFile names the machine file, whose lines 67 and 68 hold the level counts
  // LoadTextures will ask for once the definition is read; a texture made with other
  // counts than it asks for is not taken.
  void Start(std::string machineFile, std::vector<Group> groups, int32_t seed) {
    Stop();
    Clear();
    cancel_ = false;
    worker_ = std::thread([this, machineFile = std::move(machineFile), groups = std::move(groups), seed] {
      plat::StringList lines;
      uint8_t machineMips = 0, discMips = 0;
      if (!LoadDataList(machineFile, seed, lines) || lines.Count() < 68 ||
          !plat::TryStrToIntT<uint8_t>(lines[66], machineMips) || !plat::TryStrToIntT<uint8_t>(lines[67], discMips))
        return;  // no level counts to make them with: they all load at step 60
      for (const Group& group : groups) {
        const int32_t mips = group.levels == Levels::One ? 1 : group.levels == Levels::Machine ? machineMips : discMips;
        for (const std::string& path : group.paths) {
          if (cancel_) return;
          if (!plat::FileExists(path)) continue;
          // A file that does not decode is left to the normal load, which reports it.
          Made made;
          made.mips = mips;
          made.texture = MakeDetachedPictureTexture(path, seed, static_cast<uint32_t>(mips), made.info);
          if (made.texture) {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.emplace_back(path, std::move(made));
          }
          break;
        }
      }
    });
  }

  // The oldest texture the worker finished goes to the engine's device now. One that
  // the device refuses stays without, for the load to meet the same refusal.
  void HandOverOne() {
    std::pair<std::string, Made> item;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ready_.empty()) return;
      item = std::move(ready_.front());
      ready_.erase(ready_.begin());
    }
    plat::Device* device = Engine ? Engine->Device.get() : nullptr;
    if (device && plat::Succeeded(device->AdoptTexture(item.second.texture))) item.second.texture->PreLoad();
    done_.insert(std::move(item));
  }

  // Waits for the worker to end; what it finished is then ready to be taken.
  void Finish() {
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& item : ready_) done_.insert(std::move(item));
    ready_.clear();
  }

  // Ends the worker after its current file.
  void Stop() {
    cancel_ = true;
    Finish();
  }

  // The texture made of path with that many levels asked for, taken out; false when there
  // is none (or the worker still runs).
  bool Take(const std::string& path, int32_t mips, Made& out) {
    if (worker_.joinable()) return false;
    auto it = done_.find(path);
    if (it == done_.end() || it->second.mips != mips) return false;
    out = std::move(it->second);
    done_.erase(it);
    return true;
  }

  void Clear() {
    done_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.clear();
  }

 private:
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::vector<std::pair<std::string, Made>> ready_;  // from the worker, under mutex_
  std::map<std::string, Made> done_;                  // the main thread's
};

TexturePrefetch& Prefetch() {
  static TexturePrefetch p;
  return p;
}

// Loads a picture into a slot; a missing file throws plat::FileOpenError.
void Texture(const std::string& path, int32_t mips, TKXTexture& slot) {
  TexturePrefetch::Made made;
  // A file removed since it was read is missing, as it would be without the prefetch.
  if (Prefetch().Take(path, mips, made) && Exists(path)) {
    AdoptTexture(made.texture, made.info, slot);
    return;
  }
  LoadTexture(path, 0, mips, slot, 1, BaseSeed, false, true);
}

// Own-else-shared: the machine's file, else the shared one, else the slot stays.
void OwnElseShared(const std::string& own, const std::string& shared, int32_t mips, TKXTexture& slot) {
  if (Exists(own)) Texture(own, mips, slot);
  else if (Exists(shared)) Texture(shared, mips, slot);
}

// Own-or-alpha (and, with a shared file, own-or-alpha-else-shared): base + ".ZQG", else
// base + ".ZQP" with the alpha flag, else the shared file without a test or nothing.
void OwnOrAlpha(const std::string& base, int32_t mips, TKXTexture& slot, uint8_t& alpha,
                const std::string& shared = "") {
  alpha = 0;
  if (Exists(base + ".ZQG")) {
    Texture(base + ".ZQG", mips, slot);
  } else if (Exists(base + ".ZQP")) {
    Texture(base + ".ZQP", mips, slot);
    alpha = 1;
  } else if (!shared.empty()) {
    Texture(shared, mips, slot);
  }
}

// A new model in the slot (the old one released) with the file loaded into it; the file
// must be there.
void ReplaceModel(TKXModel*& slot, const std::string& path) {
  delete slot;
  slot = new TKXModel();
  if (!Exists(path)) throw plat::FileOpenError("Cannot open file \"" + path + "\".", path);
  slot->LoadFromFile(path, 1, BaseSeed, false, true, false);
}

// The mesh rule "if present": true when the file was there and loaded into a new model.
bool MeshIfPresent(const std::string& folder, const std::string& name, TKXModel*& slot) {
  const std::string path = folder + "\\" + name + ".ZQM";
  if (!Exists(path)) return false;
  ReplaceModel(slot, path);
  return true;
}

void LoadTextures(const std::string& m) {
  TMachineTextures& t = MachineTextures;
  const std::string T = TextureFolder(m);
  const int32_t mips = TextureMipLevels[0], discMips = TextureMipLevels[1];
  OwnElseShared(T + "\\SPHERE.ZQG", "TEXTURES\\SPHERE.ZQG", 1, t.Sphere);
  if (Machine.IsReelMachine) {
    OwnElseShared(T + "\\SPHERE2.ZQG", "TEXTURES\\SPHERE2.ZQG", 1, t.Sphere2);
    Texture(T + "\\SCHEIBEN.ZQG", discMips, t.Scheiben);
    Machine.GlassAlphaVariant = 0;
    if (Exists(T + "\\GLAS.ZQG")) {
      Texture(T + "\\GLAS.ZQG", mips, t.Glas);
    } else {
      Texture(T + "\\GLAS.ZQP", mips, t.Glas);
      Machine.GlassAlphaVariant = 1;
    }
    OwnOrAlpha(T + "\\LICHTER", mips, t.Lichter, Machine.LightsAlphaVariant);
    OwnOrAlpha(T + "\\RLICHTER", mips, t.RLichter, Machine.RiskLightsAlphaVariant, "TEXTURES\\RLICHTER.ZQG");
    OwnOrAlpha(T + "\\BACK", mips, t.Back, Machine.BackAlphaVariant, "TEXTURES\\BACK.ZQG");
    Texture(Exists(T + "\\ROOM.ZQG") ? T + "\\ROOM.ZQG" : "TEXTURES\\ROOM.ZQG", mips, t.Room);
  } else {
    Machine.LightsAlphaVariant = Machine.RiskLightsAlphaVariant = Machine.RiskRowAlphaVariant =
        Machine.BackAlphaVariant = 0;
    Texture(T + "\\SCHEIBEN.ZQG", discMips, t.Scheiben);
    Texture(T + "\\GLAS.ZQP", mips, t.Glas);
    Machine.GlassAlphaVariant = 1;
    if (Exists(T + "\\LICHTER.ZQG")) {
      Texture(T + "\\LICHTER.ZQG", mips, t.Lichter);
    } else {
      Texture(T + "\\LICHTER.ZQP", mips, t.Lichter);
      Machine.LightsAlphaVariant = 1;
    }
    OwnOrAlpha(T + "\\RLICHTER", mips, t.RLichter, Machine.RiskLightsAlphaVariant, "TEXTURES\\RLICHTER.ZQG");
    // The risk-row lamps live in the ROOM slot of this cabinet.
    if (Exists(T + "\\RLichtRn.ZQG")) {
      Texture(T + "\\RLichtRn.ZQG", mips, t.Room);
    } else if (Exists(T + "\\RLichtRn.ZQP")) {
      Texture(T + "\\RLichtRn.ZQP", mips, t.Room);
      Machine.RiskRowAlphaVariant = 1;
    }
    OwnOrAlpha(T + "\\BACK", mips, t.Back, Machine.BackAlphaVariant, "TEXTURES\\BACK.ZQG");
    // One Extra texture slot: only texture 0 exists.
    for (int n = 0; n < Extra.TextureCount && n < 1; ++n) {
      const std::string base = T + "\\Extra" + std::to_string(n);
      if (Exists(base + ".ZQG")) {
        Texture(base + ".ZQG", mips, Extra.Texture);
        Extra.AlphaVariant[n] = 0;
      } else {
        Texture(base + ".ZQP", mips, Extra.Texture);
        Extra.AlphaVariant[n] = 1;
      }
    }
  }
  CursorColour = 0xCCFFFF00u;
  CursorHoverColour = 0xCC00FF00u;
}

void LoadMeshes(const std::string& m) {
  TMachineModels& s = MachineModels;
  const std::string M = "MESHES\\" + m;
  Machine.HasCoinMesh = Machine.HasJackpotMesh = Machine.HasPlayCoinMesh = Machine.HasBackWallMesh =
      Machine.HasDigitDisplay = 0;
  if (Machine.IsReelMachine) {
    if (!MeshIfPresent(M, "ROOM", s.Room)) ReplaceModel(s.Room, "MESHES\\WAND.ZQM");
    Machine.HasGlassMesh = MeshIfPresent(M, "GLAS", s.Glas) ? 1 : 0;
    MeshIfPresent(M, "AUTOMAT", s.Automat);
    MeshIfPresent(M, "RISIKO", s.Risiko);
    MeshIfPresent(M, "ZRISIKO", s.ZRisiko);
    if (MeshIfPresent(M, "JACKPOT", s.Jackpot)) Machine.HasJackpotMesh = 1;
    if (MeshIfPresent(M, "COIN", s.Coin)) Machine.HasCoinMesh = 1;
    MeshIfPresent(M, "EINWURF", s.Einwurf);
    MeshIfPresent(M, "MUNZAEIN", s.MunzaEin);
    MeshIfPresent(M, "CASHOUT", s.Cashout);
    if (MeshIfPresent(M, "PLAYCOIN", s.PlayCoin)) Machine.HasPlayCoinMesh = 1;
    MeshIfPresent(M, "TASTER", s.Taster);
    if (MeshIfPresent(M, "RUCKWAND", s.Ruckwand)) Machine.HasBackWallMesh = 1;
    MeshIfPresent(M, "HEBEL", s.Hebel);
    MeshIfPresent(M, "SPWALZE", s.SpWalze);
    MeshIfPresent(M, "NUDGEUP", s.SmallParts[0]);
    MeshIfPresent(M, "NUDGEDN", s.SmallParts[1]);
    MeshIfPresent(M, "NUDGE", s.SmallParts[2]);
    MeshIfPresent(M, "ENDNUDGE", s.EndNudge);
    if (MeshIfPresent(M, "ElDM", s.ElDM)) Machine.HasDigitDisplay = 1;
    MeshIfPresent(M, "ELPF", s.ELPF);
  } else {
    Machine.HasWallMesh = 1;
    if (!MeshIfPresent(M, "WAND", s.Room)) ReplaceModel(s.Room, "MESHES\\WAND.ZQM");
    MeshIfPresent(M, "AUTOMAT", s.Automat);
    MeshIfPresent(M, "GLAS", s.Glas);
    MeshIfPresent(M, "RISKINFO", s.EndNudge);
    HasMoneyTrayMesh = MeshIfPresent(M, "GELDFACH", s.Hebel) ? 1 : 0;
    MeshIfPresent(M, "RISIKO", s.Risiko);
    MeshIfPresent(M, "TASTER", s.Taster);
    MeshIfPresent(M, "SCHEIBE", s.Scheibe);
    MeshIfPresent(M, "RUCKWAND", s.Ruckwand);
    MeshIfPresent(M, "CASHOUT", s.Cashout);
    MeshIfPresent(M, "NOMORESSP", s.NoMoreSSP);
    MeshIfPresent(M, "EINWURF", s.Einwurf);
    MeshIfPresent(M, "MUNZAEIN", s.MunzaEin);
    MeshIfPresent(M, "WALZE", s.Walze);
    HasBigRollerMesh = MeshIfPresent(M, "WALZEBIG", s.Jackpot) ? 1 : 0;
    MeshIfPresent(M, "Z100", s.SmallParts[2]);
    MeshIfPresent(M, "Z9", s.SmallParts[0]);
    MeshIfPresent(M, "Z2", s.SmallParts[1]);
    MeshIfPresent(M, "ZRISIKO", s.ZRisiko);
    MeshIfPresent(M, "ZRISKRN", s.PlayCoin);
    MeshIfPresent(M, "ZGOLD", s.Coin);
    MeshIfPresent(M, "SPWALZE", s.SpWalze);
    MeshIfPresent(M, "ElDM", s.ElDM);
    MeshIfPresent(M, "ELPF", s.ELPF);
    for (int n = 0; n < Extra.MeshCount && n < 5; ++n)
      ReplaceModel(Extra.Meshes[n], M + "\\Extra" + std::to_string(n) + ".ZQM");
  }
}

}  // namespace

void TMainGame::PrefetchMachinePictures() {
  std::string m;
  if (!SelectedMachine(m)) return;
  const std::string T = TextureFolder(m);
  using L = TexturePrefetch::Levels;
  // What LoadTextures may read, for either cabinet family, in its order, with the levels
  // it asks for; the shared pictures that only the reel machines fall back to come last.
  Prefetch().Start("Machines\\" + (*MachineList)[MachineIndex],
                   {{L::One, {T + "\\SPHERE.ZQG", "TEXTURES\\SPHERE.ZQG"}},
                    {L::Discs, {T + "\\SCHEIBEN.ZQG"}},
                    {L::Machine, {T + "\\GLAS.ZQG", T + "\\GLAS.ZQP"}},
                    {L::Machine, {T + "\\LICHTER.ZQG", T + "\\LICHTER.ZQP"}},
                    {L::Machine, {T + "\\RLICHTER.ZQG", T + "\\RLICHTER.ZQP", "TEXTURES\\RLICHTER.ZQG"}},
                    {L::Machine, {T + "\\RLichtRn.ZQG", T + "\\RLichtRn.ZQP"}},
                    {L::Machine, {T + "\\BACK.ZQG", T + "\\BACK.ZQP", "TEXTURES\\BACK.ZQG"}},
                    {L::Machine, {T + "\\Extra0.ZQG", T + "\\Extra0.ZQP"}},
                    {L::One, {T + "\\SPHERE2.ZQG", "TEXTURES\\SPHERE2.ZQG"}},
                    {L::Machine, {T + "\\ROOM.ZQG", "TEXTURES\\ROOM.ZQG"}}},
                   BaseSeed);
}

void TMainGame::HandOverPrefetchedTexture() { Prefetch().HandOverOne(); }

void TMainGame::StopMachinePrefetch() {
  Prefetch().Stop();
  Prefetch().Clear();
}

void TMainGame::LoadMachineAssets(bool LoadTextures_, bool LoadMeshes_) {
  // The prefetched pictures are taken once the worker is done; the rest loads here.
  Prefetch().Finish();
  std::string m;
  if (!SelectedMachine(m)) {
    Prefetch().Clear();
    return;
  }
  try {
    if (LoadTextures_) LoadTextures(m);
    if (LoadMeshes_) LoadMeshes(m);
  } catch (const plat::FileOpenError& e) {
    // What was loaded before the missing file stays; the machine is drawn as far as it can be.
    Prefetch().Clear();
    plat::MessageDlg("The file " + e.FileName() + " of the machine " + m + " is missing.\r\n" + e.what(),
                     plat::DialogKind::Error);
  }
  Prefetch().Clear();
}

void TMainGame::LoadMachineSounds() {
  MachineSoundLast = 22;
  std::string m;
  if (!MusicEngine || !SelectedMachine(m)) return;
  for (int n = 0; n <= 22; ++n) {
    const std::string own = "SOUNDS\\" + m + "\\" + std::to_string(n) + ".ZQV";
    MusicEngine->LoadSoundFromFile(Exists(own) ? own : "SOUNDS\\X\\0.ZQV", n + 8, 1, BaseSeed, false, true);
  }
}
