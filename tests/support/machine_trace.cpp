/*
 * Fills the model and texture slots of the machine drawing with named boxes and 1 x 1 textures,
 * then turns the device's text trace into events and draw records. Put and the constructor note
 * which name belongs to which buffer or texture id, and Events and Draws walk the trace in order
 * and look those ids up. A test draws after Clear and then asks for either view. The scene works
 * on shared game globals and resets them at both ends of its life, so only one should exist at a
 * time.
 */
#include "support/machine_trace.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "datagen/model/modeller.h"
#include "framework/kx_engine.h"
#include "game/u_MainGame.h"
#include "shell/u_Variables.h"

namespace kktest {

namespace {

// Indexed in step with ModelSlots(MachineModels): the order must follow that function, which may
// return at most these 24 slots.
const char* const kSlotNames[24] = {"AUTOMAT", "ROOM",     "CASHOUT",  "GLAS",     "ENDNUDGE", "TASTER",
                                    "RISIKO",  "SCHEIBE",  "HEBEL",    "EINWURF",  "RUCKWAND", "WALZE",
                                    "JACKPOT", "ZRISIKO",  "PLAYCOIN", "COIN",     "SPWALZE",  "ElDM",
                                    "ELPF",    "MUNZAEIN", "NOMORESSP", "SMALL0",  "SMALL1",   "SMALL2"};

// Overwriting Extra drops its mesh pointers without deleting them, so the destructor frees its
// models before it calls this. MachineModels is not touched here.
void ResetState() {
  Machine = TMachineState{};
  Extra = TExtra{};
  for (auto& b : ReelBounce) b = TReelBounce{};
  Nudge = TNudgeState{};
  MachineTextures = TMachineTextures{};
  ShownPicture = TKXTexture{};
  SceneLight = TSceneLight{};
  CameraSettings = TCameraSettings{};
  HasMoneyTrayMesh = HasBigRollerMesh = 0;
  ProgramPhase = PhasePlay;
  CurrentScreen = 50;
}

// The numbers of a trace line after its first n words ("|" separators left out).
std::vector<float> Numbers(const std::string& line, int skip) {
  std::istringstream in(line);
  std::string w;
  std::vector<float> v;
  for (int i = 0; in >> w; ++i)
    if (i >= skip && w != "|") v.push_back(std::stof(w));
  return v;
}

bool Starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// The n comma-separated numbers after key in a trace line, e.g. "dir(" -> x, y, z.
std::vector<float> Triple(const std::string& line, const std::string& key, int n) {
  std::vector<float> v;
  size_t at = line.find(key);
  // The filler matches no colour or direction that LightEvent knows, so a light line without the
  // key ends as "L:other".
  if (at == std::string::npos) return std::vector<float>(size_t(n), -999.0f);
  at += key.size();
  for (int i = 0; i < n; ++i) {
    size_t used = 0;
    v.push_back(std::stof(line.substr(at), &used));
    // In "dir(0.5,-1,1)" the first number starts at 4 and uses 3 characters, so the next starts at
    // 4 + 3 + 1 = 8.
    at += used + 1;  // the comma or the closing bracket
  }
  return v;
}

// Compares unit vectors, so length does not matter: (1, -2, 2) matches (0.5, -1, 1). A zero vector
// matches nothing.
bool SameDirection(const std::vector<float>& d, float x, float y, float z) {
  const float a = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), b = std::sqrt(x * x + y * y + z * z);
  if (a == 0 || b == 0) return false;
  return std::fabs(d[0] / a - x / b) < 1e-4f && std::fabs(d[1] / a - y / b) < 1e-4f && std::fabs(d[2] / a - z / b) < 1e-4f;
}

// The three lights of the machine drawing told apart by diffuse, ambient and direction.
std::string LightEvent(const std::string& l) {
  const auto diffuse = Triple(l, "diffuse(", 3), ambient = Triple(l, "ambient(", 3), dir = Triple(l, "dir(", 3);
  // Colours are compared exactly, so the trace must print 0.8 with digits that parse back to the
  // same float.
  auto all = [](const std::vector<float>& c, float v) { return c[0] == v && c[1] == v && c[2] == v; };
  const bool fixedDir = SameDirection(dir, 2.3f, -45.9f, 30.2f);
  if (all(diffuse, 1.0f) && all(ambient, 1.0f) && fixedDir) return "L:full";
  if (all(diffuse, 1.0f) && all(ambient, 0.5f) && fixedDir) return "L:grey";
  if (all(diffuse, 0.8f) && all(ambient, 0.3f) && SameDirection(dir, 0.5f, -1, 1)) return "L:scene";
  return "L:other";
}

// Parsing stops at the first non-digit. A line without the tag gives 0, which counts as unnamed
// only while no named object has id 0.
uint32_t IdAfter(const std::string& s, const std::string& tag) {
  const size_t at = s.find(tag);
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(s.substr(at + tag.size())));
}

std::string Cell4(const float c[4]) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "C:%.4f,%.4f,%.4f,%.4f", c[0], c[1], c[2], c[3]);
  return buf;
}

}  // namespace

dg::Mesh BoxMesh(const D3DXVECTOR3& min, const D3DXVECTOR3& max) {
  dg::Mesh m;
  dg::MeshObject o;
  o.name = "BOX";
  dg::AddBox(o, min, max);
  m.objects.push_back(o);
  return m;
}

MachineScene::MachineScene() {
  ResetState();
  Engine->FrameDelta = 0.01f;
  auto slots = ModelSlots(MachineModels);
  for (size_t i = 0; i < slots.size(); ++i) Put(*slots[i], kSlotNames[i], BoxMesh({-1, -1, -1}, {1, 1, 1}));
  for (int n = 0; n < 5; ++n) Put(Extra.Meshes[n], "Extra" + std::to_string(n), BoxMesh({-1, -1, -1}, {1, 1, 1}));
  const std::pair<TKXTexture*, const char*> textures[] = {
      {&MachineTextures.Scheiben, "SCHEIBEN"}, {&MachineTextures.Glas, "GLAS"},     {&MachineTextures.Lichter, "LICHTER"},
      {&MachineTextures.RLichter, "RLICHTER"}, {&MachineTextures.Room, "ROOM"},     {&MachineTextures.Back, "BACK"},
      {&MachineTextures.Sphere, "SPHERE"},     {&MachineTextures.Sphere2, "SPHERE2"}, {&Extra.Texture, "EXTRA"},
      {&ShownPicture, "SHOWN"}};
  for (auto [t, name] : textures) {
    rec.device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t->Texture);
    t->Width = t->Height = 1;
    // The trace names objects by id, so the maps are keyed by id and not by pointer.
    texNames_[t->Texture->Id()] = name;
  }
  SetSceneLight();
  // Drops what the set-up itself left in the trace, so the first Events or Draws starts with the
  // test's own calls.
  Clear();
}

MachineScene::~MachineScene() {
  // owned_ holds the addresses of the slots, so this frees whatever model each slot holds now,
  // including one put there later.
  for (TKXModel** slot : owned_) {
    delete *slot;
    *slot = nullptr;
  }
  ResetState();
}

void MachineScene::SetSceneLight() {
  SceneLight.Direction = {0.5f, -1, 1};
  SceneLight.Ambient = {0.3f, 0.3f, 0.3f, 1};
  SceneLight.Diffuse = {0.8f, 0.8f, 0.8f, 1};
}

void MachineScene::Put(TKXModel*& slot, const std::string& name, const dg::Mesh& mesh) {
  // The slot must be null or hold a model made with new.
  delete slot;
  slot = new TKXModel();
  slot->LoadFromStream(dg::Write3DS(mesh), false);
  // Each object of the mesh has its own vertex buffer and all get the same name, so a mesh of
  // several objects can give several draws of one name.
  for (const auto& o : slot->Objects) vbNames_[o->VertexBuffer->Id()] = name;
  // The address of the caller's pointer is kept, so that pointer must outlive the scene. A second
  // Put on the same slot adds no entry.
  bool known = false;
  for (TKXModel** s : owned_) known = known || s == &slot;
  if (!known) owned_.push_back(&slot);
}

void MachineScene::Clear() { rec.device->ClearTrace(); }

// frameStart gates only the material and world matrix events; the lighting, ttf, sphere, cell and
// draw events come either way.
std::vector<std::string> MachineScene::Events(bool frameStart) const {
  std::vector<std::string> ev;
  uint32_t vb = 0;
  bool drawn = false;  // the world matrix and material are events only before the first draw
  for (const std::string& l : rec.device->Trace()) {
    if (Starts(l, "SetTexture ")) {
      const auto it = texNames_.find(IdAfter(l, "tex#"));
      // The prefix is 11 characters long, so character 11 is the stage, taken as a single digit.
      if (it != texNames_.end()) ev.push_back("T" + l.substr(11, 1) + ":" + it->second);
    } else if (Starts(l, "SetLight 0 ")) {
      ev.push_back(LightEvent(l));
    } else if (Starts(l, "SetMaterial ") && frameStart && !drawn) {
      const std::vector<float> d = Triple(l, "diffuse(", 4);
      char buf[64];
      std::snprintf(buf, sizeof buf, "M:%.2f,%.2f,%.2f,%.2f", d[0], d[1], d[2], d[3]);
      ev.push_back(buf);
    } else if (Starts(l, "SetTransform WORLD ") && frameStart && !drawn) {
      const auto m = Numbers(l, 2);
      bool identity = true;
      // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix.
      for (int i = 0; i < 16; ++i) identity = identity && m[size_t(i)] == (i % 5 == 0 ? 1.0f : 0.0f);
      if (identity) ev.push_back("W:identity");
    } else if (l == "SetRenderState LIGHTING 1") {
      ev.push_back("lighting");
    } else if (Starts(l, "SetTextureStageState 0 TEXTURETRANSFORMFLAGS ")) {
      ev.push_back("ttf:" + l.substr(45));
    } else if (l == "SetTextureStageState 1 COLOROP MODULATE2X") {
      ev.push_back("sphere:on");
    } else if (l == "SetTextureStageState 1 COLOROP DISABLE") {
      ev.push_back("sphere:off");
    } else if (Starts(l, "SetTransform TEXTURE0 ")) {
      const auto m = Numbers(l, 2);
      // With two texture coordinates the third matrix row acts as the translation, so elements 0
      // and 5 are the scale and 8 and 9 the offset.
      const float c[4] = {m[0], m[5], m[8], m[9]};
      ev.push_back(Cell4(c));
    } else if (Starts(l, "SetStreamSource 0 ")) {
      vb = IdAfter(l, "vb#");
    } else if (Starts(l, "DrawIndexedPrimitive ")) {
      // Set before the name lookup: a draw from an unnamed buffer gives no event but still ends
      // the frame start.
      drawn = true;
      const auto it = vbNames_.find(vb);
      if (it != vbNames_.end()) ev.push_back("D:" + it->second);
    }
  }
  return ev;
}

std::vector<MachineScene::Draw> MachineScene::Draws(const std::string& model) const {
  std::vector<Draw> out;
  // Device state persists between draws, so cur is carried along and copied at each match. State
  // set before the last Clear is not in the trace; a draw relying on it shows these defaults:
  // identity world, cell 1, 1, 0, 0 and no blending.
  Draw cur{};
  D3DXMatrixIdentity(&cur.world);
  cur.cell[0] = cur.cell[1] = 1;
  uint32_t vb = 0;
  for (const std::string& l : rec.device->Trace()) {
    if (Starts(l, "SetTransform WORLD ")) {
      const auto m = Numbers(l, 2);
      for (int i = 0; i < 16; ++i) cur.world.data()[i] = m[size_t(i)];
    } else if (Starts(l, "SetTransform TEXTURE0 ")) {
      const auto m = Numbers(l, 2);
      cur.cell[0] = m[0], cur.cell[1] = m[5], cur.cell[2] = m[8], cur.cell[3] = m[9];
    } else if (Starts(l, "SetRenderState ALPHABLENDENABLE ")) {
      cur.alpha = l.back() == '1';
    } else if (Starts(l, "SetStreamSource 0 ")) {
      vb = IdAfter(l, "vb#");
    } else if (Starts(l, "DrawIndexedPrimitive ")) {
      const auto it = vbNames_.find(vb);
      // A draw filtered out here leaves cur as it is, since its state still holds for the next
      // one.
      if (it == vbNames_.end() || (!model.empty() && it->second != model)) continue;
      cur.model = it->second;
      out.push_back(cur);
    }
  }
  return out;
}

}  // namespace kktest
