// The layout of one demo cabinet, as the texture painter and the mesh modeller both see
// it: the positions of the machine source (the same values the definition file carries)
// and the sizes derived from them (reel radius and width, disc radius, the windows cut
// into the glass, the size of every lamp and button), the palette, and which of its
// optional files a machine ships. Pictures and meshes are made from this one record, so
// a window always sits where the reel turns and a lamp mesh always fits its atlas cell.
//
// Game space: x to the right, y up, the front at -z (the camera looks along +z), one
// unit about a centimetre. "Front" rectangles are in x and y as seen from the front.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "datagen/paint/canvas.h"
#include "datagen/machines/machine_source.h"

namespace dg::cab {

struct V2 {
  float x = 0, y = 0;
};
struct V3 {
  float x = 0, y = 0, z = 0;
};

struct Box2 {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x0 < x1, y0 < y1 (y up)
  float W() const { return x1 - x0; }
  float H() const { return y1 - y0; }
  float Cx() const { return (x0 + x1) / 2; }
  float Cy() const { return (y0 + y1) / 2; }
  bool Overlaps(const Box2& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// How the machine shows its reels.
enum class Form {
  Reels,       // reel machines: up to five reels turning about x
  Discs,       // money machines: flat discs turning about z
  CylindersA,  // money machines: cylinders turning about x (tilt 0)
  CylindersB,  // money machines: cylinders with a vertical axis (tilt 3 pi / 2)
};

// One reel, disc or cylinder item as it is drawn.
struct Item {
  int index = 0;   // reel r, disc d or cylinder item k; also its CylinderX index
  int band = 0;    // its band or quadrant in the disc texture
  V3 pos;
  float radius = 30;
  float width = 28;  // along the axis (reels and cylinders)
  int positions = 1;  // stop positions on its strip
  std::vector<int> upper;      // symbol code per position (first row)
  std::vector<int> lower;      // second row, empty for one-row strips
  std::vector<bool> marked;    // a marked middle symbol (strip 1 value >= 100)
  float windowAngle = 0;       // discs: degrees, counter-clockwise from +x as seen
  float symbolRadius = 0;      // discs: distance of the (first-row) symbols from the centre
  float innerRadius = 0;       // discs: distance of the second-row symbols
  Box2 window;                 // the glass window in front of it
  bool roundWindow = false;    // a lone disc shows whole through a round window
};

// A rectangle of texture coordinates (v down).
struct UVBox {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct Palette {
  Color body, bodyDark, trim, artTop, artBottom, accent, text, panel, reelFace, reelAlt;
};

// How a machine ships one of its textures: not at all (the shared file or the previous
// machine's stands in), as a picture (.ZQG) or as a picture with alpha (.ZQP).
enum class Ship { None, Zqg, Zqp };

struct Assets {
  Ship sphere = Ship::None, sphere2 = Ship::None, glas = Ship::Zqp, lichter = Ship::Zqg, rlichter = Ship::None,
       riskRow = Ship::None, back = Ship::None, room = Ship::None, extra0 = Ship::None;
  // Meshes of the reel cabinet that carry a presence flag, and the room.
  bool roomMesh = true, glasMesh = true, backWallMesh = true, jackpotMesh = true, coinMesh = true,
       playCoinMesh = true, digitMesh = true;
  // Meshes of the money cabinet with flags, and its own wall.
  bool wandMesh = false, moneyTray = true, bigRoller = false;
  bool picture = false;  // GRAPHICS\<m>.ZQG
};

struct LampField {
  V2 pos;
  int mesh = 0;  // 0 Z9, 1 Z2, 2 Z100
};

struct ChaseField {
  V2 pos;
  int prize = 0;
};

struct Layout {
  std::string name;   // the machine's folder name, e.g. "M1REEL3"
  std::string title;  // as printed on the glass (UTF-8)
  int index = 0;      // position in the sorted machine list (palette choice)
  bool reel = false;
  int type = 0;
  int cabinet = 0;
  Form form = Form::Reels;
  float tilt = 0;
  int reelCount = 0;  // reel machines
  int discCount = 0;  // money machines: 1, 3 or 5
  std::vector<Item> items;

  // The cabinet: body box, the plane of its front frame and lower panel, the glass.
  Box2 body{-70, -120, 70, 120};
  float frontZ = -26;
  float backZ = 46;
  float glassZ = -22;
  Box2 glass;  // the glass front (or, without a glass mesh, the printed front panel)

  // Positions of the machine source.
  std::array<V2, 9> buttons{};
  float buttonZ = -30;
  int buttonCount = 0;
  bool hasRiskLadder = false, twoRiskButtons = false, hasStartButton = false, hasExtraButton = false;
  int panelVariant = 0;
  std::vector<V3> ladder;
  std::vector<int> riskLadder;  // 24 values
  std::vector<V2> goldLamps;
  float goldLampZ = 0;
  int lampCount = 0;
  std::vector<int> lampSymbols;
  std::vector<LampField> lampField;
  float lampFieldZ = 0;
  std::vector<ChaseField> chaseFields;
  float riskRowZ = 0;
  std::array<V2, 7> digits{};
  std::array<float, 3> digitRowZ{};
  std::array<V3, 2> coinLamps{}, coinSlots{}, cashOut{};
  V3 moneyTray;
  float riskInfoZ[2]{};
  float backWallZ = 34;
  float cameraTargetHeight = 10;
  // The coin pile of the payout tray (file units): x and z ranges, height limit and base.
  float trayX0 = 0, trayX1 = 0, trayZ0 = 0, trayZ1 = 0, trayLimit = 0, trayBase = 0;
  int maxNudges = 0;
  bool nudgeAutoEnd = false;
  std::array<V3, 5> nudgeUp{}, nudgeDown{};
  std::vector<V3> nudgeButtons;  // 0 the end button, 1.. the count lamps
  bool counterDisplay = false, thirdCounterDigit = false;
  int specialCounter = 0;  // 0 none, 2 drum, other rollers
  bool hasSpecialGames = false;
  int jackpotMax = 0;
  std::string betLevels;  // reel machines: "1" per offered level
  bool digitDisplay = false;  // reel machines with the credit digits (ElDM shipped)
  std::vector<int> winPlan;
  int autoToggles = 0;
  int extraButtonMode = 0;
  bool extraEnabled = false;
  int extraKind = 0, extraMeshCount = 0, extraTextureCount = 0;
  std::vector<float> extraValues;
  std::array<float, 7> riskLampAtlas{}, riskRowAtlas{};
  int riskRowSplit = 0;
  bool reflections = false;

  std::vector<int> lampFieldLabels;  // special-entry counts shown on the lamp-field lamps

  // Rollers and drum of the money cabinets (the WALZE and WALZEBIG meshes) and the lever of
  // the reel cabinets.
  float rollerRadius = 10.0f, rollerWidth = 7.0f, bigRollerRadius = 11.5f, bigRollerWidth = 8.0f;
  V3 leverHinge{78, -14, 6};

  // Derived part sizes (front width and height of the caps).
  V2 tasterSize, risikoSize, ladderLampSize, goldLampSize, lampFieldSize, riskRowLampSize, digitSize, nudgeLampSize,
      nudgeButtonSize, endNudgeSize, coinLampSize;

  // The part of its atlas cell that the face of a control's mesh shows, in units of the
  // cell (0..1 is the whole cell). A face may reach beyond its cell: the LICHTER cells of
  // the reel cabinet overlap (the nudge buttons lie over the digits and the risk button,
  // the end button over the bet coin), so those faces show a free place of the atlas
  // instead, and the painter puts their pictures there.
  UVBox nudgeFace, endFace;

  Palette pal;
  Assets assets;

  int LadderLampCount() const { return static_cast<int>(ladder.size()); }
  bool UsesBetLevel(int level) const;  // reel machines, level 1..8
};

// Regions of the GLAS texture (0..1, v down) that the painter fills and the cabinet
// meshes map their faces onto directly.
enum class Swatch {
  Body,        // the cabinet's paint
  BodyDark,    // its darker shade (inside, back)
  Trim,        // trim strips
  Chrome,      // polished metal
  Black,       // black plastic
  Knob,        // the lever knob
  SlotPlate,   // a coin slot plate with its slot (EINWURF front)
  Tray,        // the inside of a tray
  TrayLabel,   // the back of the pay-out tray with its "PAY OUT" sign
  LowerPanel,  // the printed lower front panel
  Side,        // the side panels
  Sign,        // the sign shown while the last special games run (NOMORESSP)
  MoneyTray,   // the money tray's own picture (GELDFACH, mapped directly)
};
UVBox GlasSwatch(Swatch s);
inline constexpr float kGlassArtU1 = 530.0f / 1024;  // the glass front art: u 0 .. 530/1024
// The glass art UV of a point of the front (x, y in game units) of a layout's glass.
struct UV {
  float u = 0, v = 0;
};
UV GlassArtUV(const struct Layout& L, float x, float y);

// The layout of a machine from its source. Throws std::runtime_error naming the machine
// when its geometry cannot be laid out (a reel without room, parts off the cabinet).
Layout MakeLayout(const machine::Source& src, int index);

// The u coordinate (0..1 round the strip) at which position p of n shows in front, for
// the band rule of the form: reels and layout-A cylinders count u with the angle, the
// upright layout-B cylinders against it.
float SymbolU(Form form, int p, int n);

// Texture sizes: the full-size pictures and their ".LOW" copies at half size.
inline constexpr int kAtlasSize = 1024;   // SCHEIBEN, GLAS, LICHTER, RLICHTER, RLichtRn, ROOM, Extra0
inline constexpr int kBackSize = 512;     // BACK
inline constexpr int kSphereSize = 256;   // SPHERE, SPHERE2

}  // namespace dg::cab
