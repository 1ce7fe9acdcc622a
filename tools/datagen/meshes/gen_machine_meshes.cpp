#include "datagen/meshes/gen_machine_meshes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "datagen/model/modeller.h"

namespace dg {

namespace {

using namespace cab;
using Vec = D3DXVECTOR3;

constexpr float kPi = 3.14159265358979f;

UVRect Sw(Swatch s) {
  const UVBox b = GlasSwatch(s);
  return {b.u0, b.v0, b.u1, b.v1};
}
// One texel of a swatch (its centre): faces that show a plain colour.
UVRect Flat(Swatch s) {
  const UVBox b = GlasSwatch(s);
  const float u = (b.u0 + b.u1) / 2, v = (b.v0 + b.v1) / 2;
  return {u, v, u, v};
}
const UVRect kCell{0, 0, 1, 1};       // the whole atlas cell
const UVRect kBorder{0, 0, 0, 0};     // the cell's corner texel (the picture's dark rim)

Mesh One(MeshObject o) {
  Mesh m;
  m.objects.push_back(std::move(o));
  return m;
}

MeshObject Obj(const std::string& name) {
  MeshObject o;
  o.name = name;
  return o;
}

enum class CapShape { Rect, Round, Diamond };

// A cap centred at the origin: its face (w x h, the atlas cell upright, or upside down with
// flipV) at z = -depth / 2 facing the player, and a skirt behind it reaching back to z = back.
// The face shows the part `face` of the atlas cell (UVRect in cell units, see
// Layout::nudgeFace); `turned` shows its picture part (the upper kPictureShare) upside down
// and below its label (the rest), so one cell serves as an up and a down button with the
// label upright on both.
constexpr float kPictureShare = 0.64f;
void AddCap(MeshObject& o, float w, float h, float depth, float back, CapShape shape, const UVRect& face = kCell,
            bool turned = false) {
  const float zf = -depth / 2;
  if (shape == CapShape::Rect && turned) {
    const float vSplit = face.v0 + kPictureShare * (face.v1 - face.v0);
    const float ySplit = h / 2 - (1 - kPictureShare) * h;
    AddQuad(o, {-w / 2, h / 2, zf}, {w / 2, h / 2, zf}, {w / 2, ySplit, zf}, {-w / 2, ySplit, zf},
            {face.u0, vSplit, face.u1, face.v1});
    AddQuad(o, {-w / 2, ySplit, zf}, {w / 2, ySplit, zf}, {w / 2, -h / 2, zf}, {-w / 2, -h / 2, zf},
            {face.u0, vSplit, face.u1, face.v0});
  } else if (shape == CapShape::Rect) {
    AddQuad(o, {-w / 2, h / 2, zf}, {w / 2, h / 2, zf}, {w / 2, -h / 2, zf}, {-w / 2, -h / 2, zf}, face);
  } else {
    const size_t first = o.vertices.size();
    AddDisc(o, {0, 0, 0}, 0.5f, shape == CapShape::Round ? 32 : 4, face);
    D3DXMATRIX m, t;
    D3DXMatrixScaling(&m, w, h, 1);
    D3DXMatrixTranslation(&t, 0, 0, zf);
    TransformVertices(o, first, m * t);
  }
  const float k = shape == CapShape::Rect ? 0.96f : 0.66f;
  // Well behind the face: a 16-bit depth buffer cannot tell 0.02 apart at the camera distance.
  AddBox(o, {-w / 2 * k, -h / 2 * k, zf + 0.3f}, {w / 2 * k, h / 2 * k, back},
         UVRect{face.u0, face.v0, face.u0, face.v0});  // the corner texel of its picture
}

Mesh CapMesh(const std::string& name, V2 size, float depth, float back, CapShape shape, const UVRect& face = kCell,
             bool turned = false) {
  MeshObject o = Obj(name);
  AddCap(o, size.x, size.y, depth, back, shape, face, turned);
  return One(std::move(o));
}

UVRect Face(const UVBox& b) { return {b.u0, b.v0, b.u1, b.v1}; }

// A flat quad facing the player at z, mapped to uv.
void AddFront(MeshObject& o, float x0, float y0, float x1, float y1, float z, const UVRect& uv) {
  AddQuad(o, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}, uv);
}

// The front area of the glass as a printed panel with the reel windows left open.
void AddPanelWithWindows(MeshObject& o, const Layout& L, float z) {
  std::set<float> xs{L.glass.x0, L.glass.x1}, ys{L.glass.y0, L.glass.y1};
  for (const Item& it : L.items) {
    xs.insert(it.window.x0), xs.insert(it.window.x1);
    ys.insert(it.window.y0), ys.insert(it.window.y1);
  }
  const std::vector<float> X(xs.begin(), xs.end()), Y(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < X.size(); ++i)
    for (size_t j = 0; j + 1 < Y.size(); ++j) {
      const float cx = (X[i] + X[i + 1]) / 2, cy = (Y[j] + Y[j + 1]) / 2;
      bool open = false;
      for (const Item& it : L.items)
        open = open || (cx > it.window.x0 && cx < it.window.x1 && cy > it.window.y0 && cy < it.window.y1);
      if (open) continue;
      const UV a = GlassArtUV(L, X[i], Y[j + 1]), b = GlassArtUV(L, X[i + 1], Y[j]);
      AddFront(o, X[i], Y[j], X[i + 1], Y[j + 1], z, {a.u, a.v, b.u, b.v});
    }
}

// An open tray facing the player: floor, back, sides and a low front lip.
void AddTray(MeshObject& o, float x0, float x1, float z0, float z1, float floorY, float backH, const UVRect& inside,
             const UVRect& rim, const UVRect& back) {
  AddBox(o, {x0 - 1, floorY - 1, z0 - 1}, {x1 + 1, floorY, z1 + 1}, inside);
  AddBox(o, {x0 - 1, floorY, z1}, {x1 + 1, floorY + backH, z1 + 1}, {inside, inside, inside, inside, back, inside});
  AddBox(o, {x0 - 1, floorY, z0 - 1}, {x0, floorY + backH * 0.6f, z1}, rim);
  AddBox(o, {x1, floorY, z0 - 1}, {x1 + 1, floorY + backH * 0.6f, z1}, rim);
  AddBox(o, {x0 - 1, floorY - 1, z0 - 1.5f}, {x1 + 1, floorY + 3, z0 - 0.5f}, rim);
}

Mesh Automat(const Layout& L) {
  MeshObject o = Obj("BODY");
  const float x0 = L.body.x0, x1 = L.body.x1, y0 = L.body.y0, y1 = L.body.y1, zf = L.frontZ, zb = L.backZ;
  const float t = 4;
  const Box2& g = L.glass;
  const std::array<UVRect, 6> side{Sw(Swatch::Side), Sw(Swatch::Side), Flat(Swatch::BodyDark), Flat(Swatch::Body),
                                   Sw(Swatch::Trim), Flat(Swatch::BodyDark)};
  AddBox(o, {x0, y0, zf}, {x0 + t, y1, zb}, side);
  AddBox(o, {x1 - t, y0, zf}, {x1, y1, zb}, side);
  const std::array<UVRect, 6> lid{Flat(Swatch::BodyDark), Flat(Swatch::BodyDark), Flat(Swatch::BodyDark),
                                  Sw(Swatch::Body),       Sw(Swatch::Trim),       Flat(Swatch::BodyDark)};
  AddBox(o, {x0 + t, y1 - t, zf}, {x1 - t, y1, zb}, lid);
  AddBox(o, {x0 + t, y0, zf}, {x1 - t, y0 + t, zb}, lid);
  AddBox(o, {x0 + t, y0 + t, zb - 2}, {x1 - t, y1 - t, zb}, Flat(Swatch::BodyDark));
  // The frame round the glass and the lower front panel.
  const std::array<UVRect, 6> frame{Flat(Swatch::Trim), Flat(Swatch::Trim), Flat(Swatch::Trim),
                                    Flat(Swatch::Trim), Sw(Swatch::Trim),   Flat(Swatch::BodyDark)};
  AddBox(o, {x0 + t, g.y1, zf}, {x1 - t, y1 - t, L.glassZ}, frame);
  AddBox(o, {x0 + t, g.y0, zf}, {g.x0, g.y1, L.glassZ}, frame);
  AddBox(o, {g.x1, g.y0, zf}, {x1 - t, g.y1, L.glassZ}, frame);
  const std::array<UVRect, 6> lower{Flat(Swatch::BodyDark), Flat(Swatch::BodyDark), Flat(Swatch::BodyDark),
                                    Sw(Swatch::Trim),       Sw(Swatch::LowerPanel), Flat(Swatch::BodyDark)};
  AddBox(o, {x0 + t, y0 + t, zf}, {x1 - t, g.y0, zf + 6}, lower);
  // Inside, round the reels: dark walls from the glass back.
  const UVRect dark = Flat(Swatch::Black);
  AddBox(o, {g.x0 - 0.5f, g.y0, L.glassZ}, {g.x0, g.y1, zb - 2}, dark, false);
  AddBox(o, {g.x1, g.y0, L.glassZ}, {g.x1 + 0.5f, g.y1, zb - 2}, dark, false);
  if (L.reel && !L.assets.glasMesh) AddPanelWithWindows(o, L, L.glassZ);
  // A reel cabinet without the digit display draws no cash-out tray, but pays its wins as
  // coins onto the tray area: the body carries that tray.
  if (L.reel && !L.digitDisplay && L.trayX1 > L.trayX0)
    AddTray(o, L.trayX0 - 4, L.trayX1 + 4, L.trayZ0 - 4, std::min(L.trayZ1 + 3, zf - 1), L.trayBase - 0.25f, 16,
            Sw(Swatch::Tray), Sw(Swatch::Chrome), Sw(Swatch::TrayLabel));
  return One(std::move(o));
}

Mesh Glass(const Layout& L) {
  MeshObject o = Obj("GLASS");
  const Box2& g = L.glass;
  const UV a = GlassArtUV(L, g.x0, g.y1), b = GlassArtUV(L, g.x1, g.y0);
  AddFront(o, g.x0, g.y0, g.x1, g.y1, 0, {a.u, a.v, b.u, b.v});
  return One(std::move(o));
}

Mesh BackWall(const Layout& L) {
  MeshObject o = Obj("BACKWALL");
  AddFront(o, L.glass.x0 - 1, L.glass.y0 - 1, L.glass.x1 + 1, L.glass.y1 + 1, 0, kCell);
  return One(std::move(o));
}

Mesh Room() {
  // The room round a reel machine hanging on its wall: walls papered, a wooden floor.
  MeshObject o = Obj("ROOM");
  const UVRect wall{0, 0, 1, 0.72f}, floor{0, 0.77f, 1, 1}, ceiling{0, 0.02f, 1, 0.12f};
  AddBox(o, {-420, -210, -620}, {420, 420, 48}, {wall, wall, floor, ceiling, wall, wall}, true);
  return One(std::move(o));
}

Mesh Wall() {
  // A money machine's own wall: the shown picture behind the cabinet and a strip of it as floor.
  MeshObject wall = Obj("WALL");
  AddFront(wall, -480, -200, 480, 520, 60, kCell);
  MeshObject floor = Obj("FLOOR");
  AddQuad(floor, {-480, -200, 60}, {480, -200, 60}, {480, -200, -560}, {-480, -200, -560}, UVRect{0, 0.96f, 1, 1});
  Mesh m;
  m.objects = {wall, floor};
  return m;
}

Mesh Lever(const Layout& L) {
  LeverSpec s;
  s.hinge = {L.leverHinge.x, L.leverHinge.y, L.leverHinge.z};
  s.baseMin = {L.body.x1 - L.leverHinge.x, -8, -8};
  s.baseMax = {3, 8, 8};
  s.armLength = 46;
  s.armRadius = 1.6f;
  s.knobRadius = 4.5f;
  s.uv = Sw(Swatch::Chrome);
  Mesh m = MakeLever(s);
  // The base in black, the knob in its red.
  auto remap = [](MeshObject& o, const UVRect& from, const UVRect& to) {
    for (auto& uv : o.uvs) {
      const float su = from.u1 > from.u0 ? (uv.x - from.u0) / (from.u1 - from.u0) : 0.5f;
      const float sv = from.v1 > from.v0 ? (uv.y - from.v0) / (from.v1 - from.v0) : 0.5f;
      uv = to.At(su, sv);
    }
  };
  for (auto& o : m.objects) {
    if (o.name == "KNOB") remap(o, s.uv, Sw(Swatch::Knob));
    if (o.name == "BASE") remap(o, s.uv, Sw(Swatch::Black));
  }
  return m;
}

Mesh Reel(const Layout& L, float radius, float width, bool roller) {
  MeshObject o = Obj(roller ? "ROLLER" : "REEL");
  CylinderSpec c;
  c.centre = {0, 0, 0};
  c.radius = radius;
  c.width = width;
  c.segments = roller ? 40 : 64;
  if (roller) {
    c.uOffset = 0.75f;
    c.uDirection = -1;
  } else {
    c.uDirection = L.form == Form::CylindersB ? -1.0f : 1.0f;
  }
  c.band = kCell;
  c.cap = kBorder;
  AddCylinderX(o, c);
  return One(std::move(o));
}

Mesh Disc(const Layout& L) {
  MeshObject o = Obj("DISC");
  AddDisc(o, {0, 0, 0}, L.items.front().radius, 72, kCell);
  return One(std::move(o));
}

Mesh CoinSlot() {
  MeshObject o = Obj("SLOT");
  AddBox(o, {-5, -7, -1}, {5, 7, 1},
         {Flat(Swatch::Chrome), Flat(Swatch::Chrome), Flat(Swatch::Chrome), Flat(Swatch::Chrome), Sw(Swatch::SlotPlate),
          Flat(Swatch::Chrome)});
  return One(std::move(o));
}

Mesh CashOut(const Layout& L) {
  MeshObject o = Obj("TRAY");
  const V3 c = L.cashOut[0];
  float x0 = -16, x1 = 16, z0 = -12, z1 = 5, floorY = -0.25f;
  if (L.reel && L.trayX1 > L.trayX0) {
    x0 = std::min(x0, L.trayX0 - c.x - 4), x1 = std::max(x1, L.trayX1 - c.x + 4);
    z0 = std::min(z0, L.trayZ0 - c.z - 4), z1 = std::max(z1, L.trayZ1 - c.z + 4);
    floorY = L.trayBase - c.y - 0.25f;
  }
  // The back with its sign stands just before the front panel, so it is seen.
  z1 = std::min(z1, L.frontZ - 1 - c.z);
  AddTray(o, x0, x1, z0, z1, floorY, 16, Sw(Swatch::Tray), Sw(Swatch::Chrome), Sw(Swatch::TrayLabel));
  return One(std::move(o));
}

Mesh MoneyTray() {
  MeshObject o = Obj("MONEYTRAY");
  AddTray(o, -11, 11, -7, 4, 0, 10, Sw(Swatch::MoneyTray), Sw(Swatch::MoneyTray), Sw(Swatch::MoneyTray));
  return One(std::move(o));
}

Mesh Coin() {
  MeshObject o = Obj("COIN");
  AddCoin(o, {0, 0, 0}, 3, 0.5f, 24, kCell, kBorder);
  return One(std::move(o));
}

Mesh PlayCoin(const Layout& L) {
  V3 s = L.coinSlots[0];
  if (std::fabs(s.z) <= 1) s = {50, -32, -24};
  const Vec rest(s.x, s.y - 17, L.frontZ - 9), mouth(s.x, s.y, s.z - 3), inside(s.x, s.y, s.z + 8);
  MeshObject o = Obj("PLAYCOIN");
  AddCoin(o, {0, 0, 0}, 4, 0.6f, 28, kCell, kBorder);
  D3DXMATRIX up, at;
  D3DXMatrixRotationX(&up, -kPi / 2);  // standing, its face to the player
  D3DXMatrixTranslation(&at, rest.x, rest.y, rest.z);
  TransformVertices(o, 0, up * at);
  o.position = {{0, rest}, {40, mouth}, {60, inside}, {99, inside}, {100, rest}};
  const Vec y(0, 1, 0);
  o.rotation = {{0, 0, y}, {40, kPi / 2, y}, {60, 0, y}, {99, 0, y}, {100, -kPi / 2, y}};
  return One(std::move(o));
}

Mesh JackpotLamp() {
  MeshObject o = Obj("JACKPOT");
  AddBox(o, {-13, 120, -8}, {13, 139, 8}, {kBorder, kBorder, kBorder, kBorder, kCell, kBorder});
  return One(std::move(o));
}

Mesh Sign(const Layout& L) {
  MeshObject o = Obj("SIGN");
  float low = 1e9f;
  for (const Item& it : L.items) low = std::min(low, it.window.y0);
  const float cy = low - 8, z = L.glassZ - 1.2f;
  const UVBox b = GlasSwatch(Swatch::Sign);
  AddFront(o, -18, cy - 4.5f, 18, cy + 4.5f, z, {b.u0, b.v0, b.u1, b.v1});
  return One(std::move(o));
}

Mesh RiskInfo() {
  MeshObject o = Obj("RISKINFO");
  AddFront(o, -8, -48, 8, 48, 0, kCell);
  return One(std::move(o));
}

// The Extra parts of the three kinds, in place in front of the glass.
Mesh ExtraMesh(const Layout& L, int n) {
  MeshObject o = Obj("EXTRA" + std::to_string(n));
  const float z = L.glassZ - 1.3f;
  auto quad = [&](float cx, float cy, float w, float h) { AddFront(o, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, z, kCell); };
  switch (L.extraKind) {
    case 1:
      if (n == 0) quad(-42, -8, 9, 12.6f);
      else quad(0, -10, 14, 7);
      break;
    case 2: {
      static const float kAt[5][2] = {{0, 6}, {-24, 6}, {0, -4}, {24, 6}, {-44, 6}};
      const float w = n == 0 ? 7.0f : n == 4 ? 9.0f : 7.0f, h = n == 0 ? 11.7f : n == 4 ? 6.0f : 7.0f;
      quad(kAt[n % 5][0], kAt[n % 5][1], w, h);
      break;
    }
    case 3: {
      // The sign; it maps its own part of the Extra texture.
      AddFront(o, -7, 61, 7, 67, z, {0.52f, 0.02f, 0.98f, 0.22f});
      break;
    }
    default: quad(-40 + 20.0f * n, -10, 8, 8); break;
  }
  return One(std::move(o));
}

}  // namespace

Mesh MachineMesh(const Layout& L, const std::string& name) {
  const float lamp = 1.2f;  // depth of lamp caps
  if (name == "AUTOMAT") return Automat(L);
  if (name == "GLAS") return Glass(L);
  if (name == "RUCKWAND") return BackWall(L);
  if (name == "CASHOUT") return CashOut(L);
  if (name == "EINWURF") return CoinSlot();
  if (name == "MUNZAEIN") return CapMesh("COINLAMP", L.coinLampSize, 0.8f, 1, CapShape::Round);
  if (name == "TASTER") return CapMesh("BUTTON", L.tasterSize, 4, 8, CapShape::Rect);
  if (name == "RISIKO") return CapMesh("BUTTON", L.risikoSize, 4, 8, CapShape::Rect);
  if (name == "ZRISIKO") return CapMesh("LAMP", L.ladderLampSize, lamp, 1, CapShape::Rect);
  if (name == "SPWALZE") return Reel(L, L.items.front().radius, L.items.front().width, false);
  if (name == "ElDM" || name == "ELPF") return CapMesh("DIGIT", L.digitSize, lamp, 1, CapShape::Rect);
  if (L.reel) {
    if (name == "ROOM") return Room();
    if (name == "HEBEL") return Lever(L);
    if (name == "JACKPOT") return JackpotLamp();
    if (name == "COIN") return Coin();
    if (name == "PLAYCOIN") return PlayCoin(L);
    if (name == "NUDGEUP") return CapMesh("NUDGEUP", L.nudgeButtonSize, 4, 8, CapShape::Rect, Face(L.nudgeFace));
    if (name == "NUDGEDN") return CapMesh("NUDGEDN", L.nudgeButtonSize, 4, 8, CapShape::Rect, Face(L.nudgeFace), true);
    if (name == "NUDGE") return CapMesh("NUDGELAMP", L.nudgeLampSize, lamp, 1, CapShape::Round);
    if (name == "ENDNUDGE") return CapMesh("ENDBUTTON", L.endNudgeSize, 4, 8, CapShape::Rect, Face(L.endFace));
  } else {
    if (name == "WAND") return Wall();
    if (name == "RISKINFO") return RiskInfo();
    if (name == "GELDFACH") return MoneyTray();
    if (name == "SCHEIBE") return Disc(L);
    if (name == "NOMORESSP") return Sign(L);
    if (name == "WALZE") return Reel(L, L.rollerRadius, L.rollerWidth, true);
    if (name == "WALZEBIG") return Reel(L, L.bigRollerRadius, L.bigRollerWidth, true);
    if (name == "Z100") return CapMesh("LAMP", L.lampFieldSize, lamp, 1, CapShape::Round);
    if (name == "Z9") return CapMesh("LAMP", L.lampFieldSize, lamp, 1, CapShape::Diamond);
    if (name == "Z2") return CapMesh("LAMP", L.lampFieldSize, lamp, 1, CapShape::Rect);
    if (name == "ZRISKRN") return CapMesh("LAMP", L.riskRowLampSize, lamp, 1, CapShape::Rect);
    if (name == "ZGOLD") return CapMesh("LAMP", L.goldLampSize, lamp, 1, CapShape::Round);
    if (name.size() == 6 && name.compare(0, 5, "Extra") == 0 && name[5] >= '0' && name[5] <= '4')
      return ExtraMesh(L, name[5] - '0');
  }
  throw std::runtime_error("machine " + L.name + ": no mesh " + name + " in its cabinet family");
}

std::vector<std::pair<std::string, Mesh>> MachineMeshes(const Layout& L) {
  std::vector<std::string> names;
  const Assets& A = L.assets;
  if (L.reel) {
    names = {"AUTOMAT", "RISIKO", "ZRISIKO", "EINWURF", "MUNZAEIN", "CASHOUT", "TASTER", "HEBEL", "SPWALZE",
             "NUDGEUP", "NUDGEDN", "NUDGE", "ENDNUDGE", "ELPF"};
    if (A.roomMesh) names.push_back("ROOM");
    if (A.glasMesh) names.push_back("GLAS");
    if (A.jackpotMesh) names.push_back("JACKPOT");
    if (A.coinMesh) names.push_back("COIN");
    if (A.playCoinMesh) names.push_back("PLAYCOIN");
    if (A.backWallMesh) names.push_back("RUCKWAND");
    if (A.digitMesh) names.push_back("ElDM");
  } else {
    names = {"AUTOMAT", "GLAS", "RISKINFO", "RISIKO", "TASTER", "RUCKWAND", "CASHOUT", "NOMORESSP", "EINWURF",
             "MUNZAEIN", "WALZE", "Z100", "Z9", "Z2", "ZRISIKO", "ZRISKRN", "ZGOLD", "ElDM", "ELPF"};
    names.push_back(L.form == Form::Discs ? "SCHEIBE" : "SPWALZE");
    if (A.wandMesh) names.push_back("WAND");
    if (A.moneyTray) names.push_back("GELDFACH");
    if (A.bigRoller) names.push_back("WALZEBIG");
    if (L.extraEnabled)
      for (int n = 0; n < std::min(L.extraMeshCount, 5); ++n) names.push_back("Extra" + std::to_string(n));
  }
  std::vector<std::pair<std::string, Mesh>> out;
  for (const auto& n : names) out.emplace_back(n, MachineMesh(L, n));
  return out;
}

}  // namespace dg
