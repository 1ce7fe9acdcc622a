/*
 * Reads a machine source into one Layout in a single pass, where later steps build on earlier
 * ones. MakeLayout first copies positions and flags and settles which files ship, then builds the
 * reel, disc or cylinder items from the three strips. From the items' positions it derives one
 * shared radius and width, from these the windows, then the cap sizes, and last the lower edge of
 * the glass, which needs both. A layout that does not fit ends in Fail, which throws, so a
 * returned Layout has passed the checks. The small functions around it serve users of a finished
 * Layout or of its texture cells.
 */
#include "datagen/model/cabinet_layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace dg::cab {

namespace {

constexpr float kPi = 3.14159265358979f;

float Rad(float deg) { return deg * kPi / 180; }

V2 Pair(const machine::Source& s, const char* key, size_t i) {
  return {static_cast<float>(s.Num(key, i, 0)), static_cast<float>(s.Num(key, i, 1))};
}
V3 Triple(const machine::Source& s, const char* key, size_t i) {
  return {static_cast<float>(s.Num(key, i, 0)), static_cast<float>(s.Num(key, i, 1)),
          static_cast<float>(s.Num(key, i, 2))};
}
// A place counts as set when a coordinate is more than 0.1 away from zero; the source marks an
// unused slot by leaving it at the origin. In the V3 form a z alone is enough.
bool NonZero(V2 p) { return std::fabs(p.x) > 0.1f || std::fabs(p.y) > 0.1f; }
bool NonZero(V3 p) { return std::fabs(p.x) > 0.1f || std::fabs(p.y) > 0.1f || std::fabs(p.z) > 0.1f; }

// The largest caps of the given aspect (width / height), at most maxW wide, that leave a
// gap of 15 % between any two of the given centres.
V2 FitCaps(const std::vector<V2>& centres, float aspect, float maxW) {
  // An empty list or a single centre leaves the width at maxW, since no pair limits it.
  float w = maxW;
  for (size_t i = 0; i < centres.size(); ++i)
    for (size_t j = i + 1; j < centres.size(); ++j) {
      const float dx = std::fabs(centres[i].x - centres[j].x), dy = std::fabs(centres[i].y - centres[j].y);
      // They stay apart when dx >= w * 1.15 or dy >= h * 1.15.
      const float byX = dx / 1.15f, byY = dy / 1.15f * aspect;
      // Being clear along one axis is enough, so the looser of the two limits counts. byY is a
      // height turned into a width through the aspect. Square caps 12 apart in x and level in y
      // get 12 / 1.15 = 10.4.
      const float allowed = std::max(byX, byY);
      // Centres that practically coincide are left out of the limit; otherwise one duplicate place
      // would shrink all the caps to nothing.
      if (allowed > 0.5f) w = std::min(w, allowed);
    }
  return {w, w / aspect};
}

// Palettes of the demo cabinets, chosen by the machine's place in the list.
const Palette kPalettes[] = {
    // body, bodyDark, trim, artTop, artBottom, accent, text, panel, reelFace, reelAlt
    {Rgb(0x8E1B1B), Rgb(0x4A0C0C), Rgb(0xE8C25A), Rgb(0x1B1550), Rgb(0x5A1470), Rgb(0xFFD23F), Rgb(0xFFF4D0),
     Rgb(0x120A18), Rgb(0xFBF6E8), Rgb(0xEDE4CC)},
    {Rgb(0x1F6B3A), Rgb(0x0E3A1E), Rgb(0xD8DCE0), Rgb(0x0B3D4A), Rgb(0x127A6A), Rgb(0x9CFF6A), Rgb(0xF0FFF0),
     Rgb(0x08161A), Rgb(0xF8F8F2), Rgb(0xE6EDE4)},
    {Rgb(0x24262C), Rgb(0x101114), Rgb(0xC9CED6), Rgb(0x5A0F0A), Rgb(0xD0501A), Rgb(0xFFB030), Rgb(0xFFF0E0),
     Rgb(0x140A08), Rgb(0xFFFAF0), Rgb(0xF0E6D8)},
    {Rgb(0x6B3E1E), Rgb(0x3A200E), Rgb(0xE0B050), Rgb(0xF3E2B0), Rgb(0xD89A40), Rgb(0xC0201A), Rgb(0x301808),
     Rgb(0x2A1808), Rgb(0xFFF8E8), Rgb(0xF2E4C4)},
    {Rgb(0x2E4A6E), Rgb(0x16263A), Rgb(0xC8D4E0), Rgb(0x9ED4F5), Rgb(0x3A78C0), Rgb(0xFFE040), Rgb(0x0C1A30),
     Rgb(0x0A1424), Rgb(0xFAFCFF), Rgb(0xE4EEF8)},
    {Rgb(0x4C1F5E), Rgb(0x240C30), Rgb(0xE8C0F0), Rgb(0xE060B0), Rgb(0x602090), Rgb(0xFFF060), Rgb(0xFFF0FF),
     Rgb(0x18081E), Rgb(0xFFF8FC), Rgb(0xF4E2F0)},
    {Rgb(0x7A4A22), Rgb(0x40240E), Rgb(0xD8C090), Rgb(0xEEDDBB), Rgb(0xB08850), Rgb(0x2060B0), Rgb(0x281408),
     Rgb(0x201006), Rgb(0xFFFDF4), Rgb(0xF4EAD4)},
};

// Which optional files each demo machine ships, so that every fallback and flag of the
// loader is met by one of them. Machines not named here ship their whole own set.
Assets AssetsFor(const std::string& name, bool reel) {
  // Starts from the defaults in the header, then the set common to the kind of cabinet, then the
  // exceptions by name. The result is not final: MakeLayout later switches off what the kind of
  // machine or its source has no use for.
  Assets a;
  if (reel) {
    a.sphere = Ship::Zqg, a.sphere2 = Ship::Zqg, a.glas = Ship::Zqp, a.lichter = Ship::Zqg, a.rlichter = Ship::Zqg,
    a.back = Ship::Zqg, a.room = Ship::Zqg;
  } else {
    a.sphere = Ship::Zqg, a.glas = Ship::Zqp, a.lichter = Ship::Zqg, a.rlichter = Ship::Zqg, a.riskRow = Ship::Zqg,
    a.back = Ship::Zqg, a.extra0 = Ship::Zqg;
  }
  if (name == "M1REEL3") {
    // Own alpha glass, lights, ladder and back wall, own room; the second reflection map is shared.
    a.sphere2 = Ship::None, a.rlichter = Ship::Zqp, a.back = Ship::Zqp;
    a.picture = true;
  } else if (name == "M2REEL4") {
    // A plain front without glass mesh, back wall, jackpot lamp or room: the shared wall stands in.
    a.sphere = a.sphere2 = a.rlichter = a.back = a.room = Ship::None;
    a.glas = Ship::Zqg, a.lichter = Ship::Zqp;
    a.roomMesh = a.glasMesh = a.backWallMesh = a.jackpotMesh = a.digitMesh = false;
  } else if (name == "M3REEL5") {
    a.sphere = Ship::None, a.rlichter = Ship::None, a.room = Ship::None;
    a.jackpotMesh = a.coinMesh = false;
  } else if (name == "M4DISC3") {
    a.riskRow = Ship::Zqp, a.extra0 = Ship::Zqp;
    a.picture = true;
  } else if (name == "M5CYL3") {
    a.sphere = Ship::None, a.back = Ship::None;
    a.moneyTray = false;
  } else if (name == "M6CYL5") {
    a.sphere = Ship::None, a.back = Ship::None, a.rlichter = Ship::Zqp, a.extra0 = Ship::Zqp;
    a.bigRoller = true;
    a.picture = true;
  } else if (name == "M7DISC1") {
    a.sphere = Ship::None, a.lichter = Ship::Zqp, a.back = Ship::Zqp, a.riskRow = Ship::None, a.extra0 = Ship::None;
    a.wandMesh = true, a.moneyTray = false;
    a.picture = true;
  } else {
    a.picture = true;
  }
  return a;
}

// Reads the first n entries of a strip; strip must be 0 to 2, as it indexes the key table
// directly.
std::vector<int> Strip(const machine::Source& s, int strip, int n) {
  static const char* kKeys[3] = {"strip0", "strip1", "strip2"};
  std::vector<int> v;
  for (int p = 0; p < n; ++p) v.push_back(static_cast<int>(s.Int(kKeys[strip], p)));
  return v;
}

// A strip value can pack two symbol codes, the hundreds and the rest: 305 holds 3 for one row or
// reel and 5 for another. Div100 and Mod100 unpack them and keep the order of positions.
std::vector<int> Div100(const std::vector<int>& v) {
  std::vector<int> o;
  for (int x : v) o.push_back(x / 100);
  return o;
}
std::vector<int> Mod100(const std::vector<int>& v) {
  std::vector<int> o;
  for (int x : v) o.push_back(x % 100);
  return o;
}

// Half the height (reels) or width (layout B) of a window that shows `steps` positions
// on each side of the middle of a cylinder of radius r with n positions.
float WindowHalf(float r, int n, float steps) {
  // The sine turns the angle on the cylinder into the height seen from the front. With radius 30,
  // 20 positions and 1.5 steps the angle is 27 degrees and the half height 13.6. The 70 degree cap
  // matters for short strips: 6 positions would ask for 90 degrees, right at the cylinder's edge.
  const float a = std::min(Rad(360.0f / n) * steps, Rad(70));
  return r * std::sin(a);
}

// Callers count on this not returning: the code after a failed check goes on as if the check had
// held.
void Fail(const std::string& name, const std::string& what) {
  throw std::runtime_error("machine " + name + ": " + what);
}

}  // namespace

UVBox GlasSwatch(Swatch s) {
  // Columns u 874..1024 of the 1024-unit grid, rows between v 20 and 918; the tray picture
  // is the cell (875, 919) 148 x 104.
  auto col = [](float v0, float v1) { return UVBox{878 / 1024.0f, v0 / 1024.0f, 1020 / 1024.0f, v1 / 1024.0f}; };
  // The boxes sit inside the painted cells, 4 units in from both sides of the column and 2 units
  // in from the edges of the tray picture, so that a face's edge does not sample the neighbouring
  // cell. The painter and these numbers must change together.
  switch (s) {
    case Swatch::Body: return col(28, 120);
    case Swatch::BodyDark: return col(132, 184);
    case Swatch::Trim: return col(196, 228);
    case Swatch::Chrome: return col(240, 292);
    case Swatch::Black: return col(304, 336);
    case Swatch::Knob: return col(348, 380);
    case Swatch::SlotPlate: return col(392, 464);
    case Swatch::Tray: return col(476, 504);
    case Swatch::TrayLabel: return col(512, 548);
    case Swatch::LowerPanel: return col(560, 752);
    case Swatch::Side: return col(764, 836);
    case Swatch::Sign: return col(848, 912);
    case Swatch::MoneyTray: return UVBox{877 / 1024.0f, 921 / 1024.0f, 1021 / 1024.0f, 1021 / 1024.0f};
  }
  // Reached just for a value outside the enum; it gives the whole texture.
  return {};
}

// y runs up and v runs down, so the top edge of the glass gives v 0 and the bottom edge v 1. The
// left edge gives u 0 and the right edge kGlassArtU1. Points off the glass are extrapolated, not
// clamped. L.glass must already be set, as its width and height are divisors.
UV GlassArtUV(const Layout& L, float x, float y) {
  return {(x - L.glass.x0) / L.glass.W() * kGlassArtU1, (L.glass.y1 - y) / L.glass.H()};
}

// Levels count from 1 and the string from 0. A level past the end of the string is not offered, so
// money machines, whose string stays empty, answer false for every level.
bool Layout::UsesBetLevel(int level) const {
  return level >= 1 && level <= static_cast<int>(betLevels.size()) && betLevels[level - 1] == '1';
}

// Subtracting the floor wraps the result into 0..1, for negative values too. Position 1 of 20
// gives 0.05 on reels, and on layout-B cylinders -0.05, which wraps to 0.95. n must not be zero.
float SymbolU(Form form, int p, int n) {
  float u = static_cast<float>(p) / n;
  if (form == Form::CylindersB) u = -u;
  u -= std::floor(u);
  return u;
}

// The order of the blocks matters: the flags come before the asset choices that depend on them,
// the item sizes before the windows, and the part sizes before the glass.
Layout MakeLayout(const machine::Source& s, int index) {
  Layout L;
  L.name = s.name;
  L.index = index;
  L.title = s.Text("title");
  L.type = static_cast<int>(s.Int("machine_type"));
  L.reel = L.type >= 3;
  L.cabinet = static_cast<int>(s.Int("cabinet"));
  // The palettes repeat when the list of machines is longer than the table: with seven palettes,
  // index 8 takes the second one again.
  L.pal = kPalettes[index % (sizeof kPalettes / sizeof kPalettes[0])];
  L.assets = AssetsFor(L.name, L.reel);

  // Positions.
  for (size_t i = 0; i < 9; ++i) L.buttons[i] = Pair(s, "buttons", i);
  L.buttonZ = static_cast<float>(s.Num("button_z"));
  L.buttonCount = static_cast<int>(s.Int("button_count"));
  L.hasRiskLadder = s.Flag("has_risk_ladder");
  L.panelVariant = static_cast<int>(s.Int("panel_variant"));
  L.twoRiskButtons = NonZero(L.buttons[6]);
  // Slot 7 has two meanings: the start button on a reel machine, the extra button on a money
  // machine.
  L.hasStartButton = L.reel && NonZero(L.buttons[7]);
  L.hasExtraButton = !L.reel && NonZero(L.buttons[7]);
  // This replaces the button_count read above. The count is the highest set slot plus one, so a
  // gap is counted as well: slots 0, 1 and 3 give 4.
  if (L.reel) {
    // The reader counts the play buttons from their places.
    L.buttonCount = 0;
    for (int i = 0; i < 5; ++i)
      if (NonZero(L.buttons[i])) L.buttonCount = i + 1;
  }
  {
    // The token is compared as text: exactly "0" means that each lamp carries its own z as a third
    // number, any other value is the depth shared by all lamps.
    const std::string z = s.Token("ladder_z");
    const bool triples = z == "0";
    const size_t n = s.Count("ladder_lamps");
    for (size_t i = 0; i < n; ++i) {
      V3 p{static_cast<float>(s.Num("ladder_lamps", i, 0)), static_cast<float>(s.Num("ladder_lamps", i, 1)),
           triples ? static_cast<float>(s.Num("ladder_lamps", i, 2)) : static_cast<float>(s.Num("ladder_z"))};
      // The first lamp at the origin ends the list, whatever its z; lamps after it are not read.
      if (std::fabs(p.x) <= 0.1f && std::fabs(p.y) <= 0.1f) break;
      L.ladder.push_back(p);
    }
  }
  for (size_t i = 0; i < 24; ++i) L.riskLadder.push_back(static_cast<int>(s.Int("risk_ladder", i)));
  L.lampCount = static_cast<int>(s.Int("lamp_count"));
  L.goldLampZ = static_cast<float>(s.Num("gold_lamp_z"));
  for (size_t k = 0; k < 12; ++k) {
    L.lampSymbols.push_back(static_cast<int>(s.Int("lamp_symbols", k)));
    // The first place is read even with a lamp count of 0; the clear below the loop drops it
    // again.
    if (k == 0 || static_cast<int>(k) < L.lampCount) L.goldLamps.push_back(Pair(s, "gold_lamps", k));
  }
  if (L.lampCount == 0) L.goldLamps.clear();
  L.lampFieldZ = static_cast<float>(s.Num("lamp_field_z"));
  for (int i = 0; i < static_cast<int>(s.Int("lamp_field_count")); ++i)
    L.lampField.push_back({Pair(s, "lamp_field", i), static_cast<int>(s.Int("lamp_field", i, 2))});
  // One label per lamp of the field, so this has to follow the loop that fills lampField.
  for (size_t i = 0; i < L.lampField.size(); ++i)
    L.lampFieldLabels.push_back(static_cast<int>(s.Int("special_entries", i, 0)));
  L.riskRowZ = static_cast<float>(s.Num("risk_row_z"));
  for (size_t i = 0; i < 14; ++i) {
    const int prize = static_cast<int>(s.Int("chase_fields", i, 2));
    // Entries without a prize are skipped, so an index into chaseFields need not match the index
    // in the source.
    if (prize > 0) L.chaseFields.push_back({Pair(s, "chase_fields", i), prize});
  }
  for (size_t i = 0; i < 7; ++i) L.digits[i] = Pair(s, "digits", i);
  for (size_t i = 0; i < 3; ++i) L.digitRowZ[i] = static_cast<float>(s.Num("digit_row_z", i));
  for (size_t i = 0; i < 2; ++i) {
    L.coinLamps[i] = Triple(s, "coin_lamps", i);
    L.coinSlots[i] = Triple(s, "coin_slots", i);
    L.cashOut[i] = Triple(s, "cash_out_trays", i);
  }
  L.moneyTray = Triple(s, "money_tray", 0);
  L.riskInfoZ[0] = static_cast<float>(s.Num("risk_info_z0"));
  L.riskInfoZ[1] = static_cast<float>(s.Num("risk_info_z1"));
  L.glassZ = static_cast<float>(s.Num("glass_z"));
  L.backWallZ = static_cast<float>(s.Num("back_wall_z"));
  L.cameraTargetHeight = static_cast<float>(s.Num("camera_target_height"));
  L.trayX0 = static_cast<float>(s.Num("tray_x_min")), L.trayX1 = static_cast<float>(s.Num("tray_x_max"));
  L.trayZ0 = static_cast<float>(s.Num("tray_z_min")), L.trayZ1 = static_cast<float>(s.Num("tray_z_max"));
  L.trayLimit = static_cast<float>(s.Num("tray_height_limit"));
  L.trayBase = static_cast<float>(s.Num("tray_base_height"));
  L.maxNudges = static_cast<int>(s.Int("max_nudges"));
  for (size_t r = 0; r < 5; ++r) {
    L.nudgeUp[r] = Triple(s, "nudge_up", r);
    L.nudgeDown[r] = Triple(s, "nudge_down", r);
  }
  if (L.maxNudges > 0) {
    L.nudgeAutoEnd = s.Flag("nudge_auto_end");
    // Reads one entry more than maxNudges, because entry 0 is the end button and the count lamps
    // start at 1. Without nudges the list stays empty.
    for (int i = 0; i <= L.maxNudges; ++i) L.nudgeButtons.push_back(Triple(s, "nudge_buttons", i));
  }
  L.counterDisplay = s.Flag("counter_display");
  L.thirdCounterDigit = s.Flag("third_counter_digit");
  L.specialCounter = static_cast<int>(s.Int("special_counter"));
  L.hasSpecialGames = L.specialCounter != 0;
  L.jackpotMax = static_cast<int>(s.Int("jackpot_max"));
  if (L.reel) L.betLevels = s.Token("bet_levels");
  // Depends on the asset choice made at the top, and decides further down whether the end button's
  // face has to move.
  L.digitDisplay = L.reel && L.assets.digitMesh;
  for (size_t i = 0; i < 30; ++i) L.winPlan.push_back(static_cast<int>(s.Int("win_plan", i)));
  L.autoToggles = static_cast<int>(s.Int("auto_toggles"));
  L.extraButtonMode = static_cast<int>(s.Int("extra_button_mode"));
  L.extraEnabled = s.Flag("extra_enabled");
  L.extraKind = static_cast<int>(s.Int("extra_kind"));
  L.extraMeshCount = static_cast<int>(s.Int("extra_mesh_count"));
  L.extraTextureCount = static_cast<int>(s.Int("extra_texture_count"));
  for (size_t i = 0; i < s.Count("extra_values"); ++i)
    L.extraValues.push_back(static_cast<float>(s.Num("extra_values", i)));
  for (size_t i = 0; i < 7; ++i) {
    L.riskLampAtlas[i] = static_cast<float>(s.Num("risk_lamp_atlas", i));
    L.riskRowAtlas[i] = static_cast<float>(s.Num("risk_row_atlas", i));
  }
  if (L.reel) {
    // The nudge buttons' cell (inset 98 x 98 at u 229, v 316 dark and 414 lit) lies over
    // the digits 7 to 9 and the risk button: their faces show the free block right of the
    // digits instead, 95 x 84 of the grid at u 330, v 231 dark and 98 lower lit.
    constexpr float kCellU = 230.28f, kCellV = 317.28f, kCell = 95.44f;
    // The face box is measured in units of the cell, whose usable part starts 1.28 in from its
    // edge and is 95.44 wide. That gives u0 = (330 - 230.28) / 95.44 = 1.04 and v0 = (231 -
    // 317.28) / 95.44 = -0.90: the face lies right of the cell and above it. As the offset is
    // relative, the same box serves the dark and the lit cell, which are 98 units apart.
    const float u0 = (330 - kCellU) / kCell, v0 = (231 - kCellV) / kCell;
    L.nudgeFace = {u0, v0, u0 + 1, v0 + 84 / kCell};
    // The end button's cell (96 x 96 at u 230, v 1 dark and 100 lit) lies under the bet
    // coin of the digit display (column 2 of row 0): its face shows 115 units lower there.
    if (L.digitDisplay) L.endFace = {0, 115.0f / 96, 1, 1 + 115.0f / 96};
  }
  L.riskRowSplit = static_cast<int>(s.Int("risk_row_split"));
  L.reflections = s.Flag("reflections");
  // Clears the choices that belong to the money cabinet, so code that reads the assets need not
  // check the kind of machine first.
  if (L.reel) {
    L.assets.wandMesh = false;
    L.assets.moneyTray = false;
    L.assets.bigRoller = false;
    L.assets.extra0 = Ship::None;
    L.assets.riskRow = Ship::None;
  } else {
    // The money cabinet always has its glass, and ships the extra texture only with Extras.
    L.assets.glas = Ship::Zqp;
    if (!(L.extraEnabled && L.extraTextureCount > 0)) L.assets.extra0 = Ship::None;
    // The risk row texture is tied to the extra button; without that button it is not shipped,
    // whatever the machine's name asked for.
    if (!L.hasExtraButton) L.assets.riskRow = Ship::None;
    // Just x and y are tested here, so a tray with nothing but a depth counts as absent.
    if (std::fabs(L.moneyTray.x) <= 0.1f && std::fabs(L.moneyTray.y) <= 0.1f) L.assets.moneyTray = false;
  }

  // Reels, discs and cylinders.
  const int nReel = static_cast<int>(s.Int("symbols")), nReel1 = static_cast<int>(s.Int("symbols_reel1"));
  std::vector<V3> cyl;
  for (size_t i = 0; i < 5; ++i) cyl.push_back(Triple(s, "cylinders", i));
  // Strip 1 may have its own length, so positions must be taken per strip and not once per
  // machine.
  auto countFor = [&](int reel) { return reel == 1 ? nReel1 : nReel; };
  if (L.reel) {
    L.form = Form::Reels;
    // Takes the highest set place plus one. A gap below it passes here, but is caught by the
    // position check after the items are built.
    for (int r = 0; r < 5; ++r)
      if (NonZero(cyl[r])) L.reelCount = r + 1;
    if (L.reelCount < 3) Fail(L.name, "a reel machine needs three reels at least");
    const std::vector<int> s0 = Strip(s, 0, nReel), s1 = Strip(s, 1, nReel1), s2 = Strip(s, 2, nReel);
    for (int r = 0; r < L.reelCount; ++r) {
      Item it;
      it.index = r;
      it.band = r;
      it.pos = cyl[r];
      it.positions = countFor(r);
      // Three strips feed up to five reels: reels 0 and 3 share strip 0, reels 2 and 4 share strip
      // 2, one taking the hundreds and the other the rest. A value of 305 in strip 0 shows symbol
      // 3 on reel 0 and 5 on reel 3. Strip 1 belongs to reel 1 alone; there 105 means symbol 5,
      // marked.
      switch (r) {
        case 0: it.upper = Div100(s0); break;
        case 1:
          it.upper = Mod100(s1);
          for (int v : s1) it.marked.push_back(v >= 100);
          break;
        case 2: it.upper = Div100(s2); break;
        case 3: it.upper = Mod100(s0); break;
        default: it.upper = Mod100(s2); break;
      }
      L.items.push_back(it);
    }
  } else {
    // The cabinet code alone fixes the form, the number of items and the tilt; the code below
    // relies on these combinations.
    switch (L.cabinet) {
      case 0: L.form = Form::Discs, L.discCount = 3, L.tilt = 0; break;
      case 1: L.form = Form::CylindersA, L.discCount = 3, L.tilt = 0; break;
      case 2:
      case 5: L.form = Form::CylindersB, L.discCount = 5, L.tilt = 3 * kPi / 2; break;
      case 3: L.form = Form::CylindersB, L.discCount = 1, L.tilt = 3 * kPi / 2; break;
      case 4: L.form = Form::Discs, L.discCount = 1, L.tilt = 0; break;
      default: Fail(L.name, "unknown cabinet code");
    }
    const std::vector<int> s0 = Strip(s, 0, nReel), s1 = Strip(s, 1, nReel1), s2 = Strip(s, 2, nReel);
    std::vector<bool> marked1;
    for (int v : s1) marked1.push_back(v >= 100);
    // Adds one item: index picks its place in the cylinders list, band its part of the texture,
    // reel its strip. row chooses the symbols: 0 the hundreds, 1 the rest, 2 both, as an outer and
    // an inner row. For strip 1 row has no effect, since its hundreds are marks and not symbols.
    auto add = [&](int index, int band, int reel, int row) {
      Item it;
      it.index = index;
      it.band = band;
      it.pos = cyl[index];
      it.positions = countFor(reel);
      const std::vector<int>& st = reel == 0 ? s0 : reel == 1 ? s1 : s2;
      if (reel == 1) {
        it.upper = Mod100(st);
        it.marked = marked1;
      } else if (row == 0) {
        it.upper = Div100(st);
      } else if (row == 1) {
        it.upper = Mod100(st);
      } else {
        it.upper = Div100(st);
        it.lower = Mod100(st);
      }
      L.items.push_back(it);
    };
    if (L.form == Form::Discs) {
      // The middle disc comes first, and it is also the one a single-disc machine has. So items is
      // not sorted by index; look at Item::index rather than the place in the list.
      add(1, 1, 1, 0);
      if (L.discCount > 1) {
        add(0, 0, 0, 2);
        add(2, 2, 2, 2);
      }
    } else if (L.form == Form::CylindersA) {
      // This form uses places 0, 2 and 3 of the cylinders list while the bands run 0 to 2, so
      // index and band differ here.
      add(0, 0, 0, 2);
      add(2, 1, 1, 0);
      add(3, 2, 2, 2);
    } else {
      // With five cylinders, 0 and 1 share strip 0 and 3 and 4 share strip 2, split into hundreds
      // and rest. A single cylinder shows the hundreds of strip 0.
      add(0, 0, 0, 0);
      if (L.discCount == 5) add(1, 1, 0, 1);
      if (L.discCount >= 3) {
        add(2, 2, 1, 0);
        add(3, 3, 2, 0);
      }
      if (L.discCount == 5) add(4, 4, 2, 1);
    }
  }
  for (const Item& it : L.items)
    if (!NonZero(it.pos)) Fail(L.name, "reel or disc " + std::to_string(it.index) + " has no position");

  // Sizes of reels, discs and cylinders from their neighbours; one mesh serves every item,
  // so all items of a machine share the smallest radius and width.
  {
    // Both start far too large so that the first item sets them.
    float radius = 1e9f, width = 1e9f;
    for (const Item& it : L.items) {
      if (L.form == Form::Discs) {
        // Discs at one depth must not touch; a disc further back may pass behind another.
        float r = L.discCount == 1 ? 32.0f : 30.0f;
        for (const Item& o : L.items) {
          if (&o == &it) continue;
          const float d = std::hypot(o.pos.x - it.pos.x, o.pos.y - it.pos.y);
          // Two discs at one depth 50 apart get 50 / 2 - 1 = 24 each. At different depths the
          // limit is 0.62 * 50 = 31, so the upper bound of 30 decides and the discs may overlap as
          // seen from the front.
          r = std::min(r, std::fabs(o.pos.z - it.pos.z) < 1 ? d / 2 - 1 : d * 0.62f);
        }
        if (it.pos.z <= L.glassZ + 1) Fail(L.name, "disc " + std::to_string(it.index) + " stands before the glass");
        radius = std::min(radius, r);
        // Discs are flat: the width stays 0, and the check for enough room below leaves it out for
        // them.
        width = 0;
        continue;
      }
      // Keeps 3 units between the front of the cylinder and the glass: a reel at z 5 behind a
      // glass at -22 may have radius 24.
      const float maxR = std::min(30.0f, it.pos.z - L.glassZ - 3);
      float r = L.form == Form::CylindersB ? std::min(24.0f, maxR) : maxR;
      float w = L.form == Form::CylindersB ? 24.0f : 28.0f;
      for (const Item& o : L.items) {
        if (&o == &it) continue;
        const float dx = std::fabs(o.pos.x - it.pos.x), dy = std::fabs(o.pos.y - it.pos.y);
        if (L.form == Form::CylindersB) {
          // The axis is upright, so cylinders above one another compete for width and cylinders
          // side by side for radius.
          if (dx < 1) w = std::min(w, dy - 2);
          else if (dy < 2 * r) r = std::min(r, dx / 2 - 1);
        } else if (dy < 2 * maxR) {
          // The axis lies along x, so neighbours whose circles overlap in height limit the width
          // and leave 4 units between them: 30 apart gives 26.
          w = std::min(w, dx - 4);
        }
      }
      radius = std::min(radius, r);
      width = std::min(width, w);
    }
    if (radius < 8 || (L.form != Form::Discs && width < 8)) Fail(L.name, "no room for the reels or discs");
    for (Item& it : L.items) it.radius = radius, it.width = width;
  }
  // Windows in the glass.
  for (Item& it : L.items) {
    const int n = it.positions;
    switch (L.form) {
      case Form::Reels: {
        // One and a half steps to each side of the middle show three positions.
        const float h = WindowHalf(it.radius, n, 1.5f);
        it.window = {it.pos.x - it.width / 2 - 1, it.pos.y - h, it.pos.x + it.width / 2 + 1, it.pos.y + h};
        break;
      }
      case Form::CylindersA: {
        // With 0.8 of a step to each side, the window shows one position and parts of its two
        // neighbours.
        const float h = WindowHalf(it.radius, n, 0.8f);
        it.window = {it.pos.x - it.width / 2 - 1, it.pos.y - h, it.pos.x + it.width / 2 + 1, it.pos.y + h};
        break;
      }
      case Form::CylindersB: {
        // Here the half size runs along x, because an upright cylinder moves its symbols sideways.
        const float h = WindowHalf(it.radius, n, 1.5f);
        it.window = {it.pos.x - h, it.pos.y - it.width / 2 - 0.5f, it.pos.x + h, it.pos.y + it.width / 2 + 0.5f};
        break;
      }
      case Form::Discs: {
        // Every disc shows at the top: its first row on the outer ring, the second inside.
        it.windowAngle = 90;
        it.symbolRadius = 0.8f * it.radius;
        it.innerRadius = 0.52f * it.radius;
        float half = 0.8f * it.radius * std::sin(std::min(Rad(360.0f / n) * 1.2f, Rad(60)));
        // The window spans the upper part of the disc and takes in both rings: at radius 30 it
        // reaches from 10.8 to 29.1 above the centre, with the rings at 15.6 and 24.
        const float y0 = it.pos.y + 0.36f * it.radius, y1 = it.pos.y + 0.97f * it.radius;
        // A disc further forward must not cover the window's corners.
        auto covered = [&](float x, float y) {
          // A smaller z is nearer to the viewer. The radii of all items must be final here, which
          // is why sizing has a loop of its own before this one.
          for (const Item& o : L.items)
            if (&o != &it && o.pos.z < it.pos.z && std::hypot(x - o.pos.x, y - o.pos.y) < o.radius + 0.5f) return true;
          return false;
        };
        // Narrows the window evenly on both sides in steps of 0.5 until its four corners are
        // clear, and stops once the half width is down to 2.
        while (half > 2 && (covered(it.pos.x - half, y0) || covered(it.pos.x + half, y0) ||
                            covered(it.pos.x - half, y1) || covered(it.pos.x + half, y1)))
          half -= 0.5f;
        it.window = {it.pos.x - half, y0, it.pos.x + half, y1};
        // A lone disc has no neighbour to clear, so its window becomes the square around 0.97 of
        // its radius.
        if (L.discCount == 1) {
          const float r = 0.97f * it.radius;
          it.window = {it.pos.x - r, it.pos.y - r, it.pos.x + r, it.pos.y + r};
          it.roundWindow = true;
        }
        break;
      }
    }
  }
  // Windows that just share an edge pass, as Overlaps compares strictly.
  for (size_t i = 0; i < L.items.size(); ++i)
    for (size_t j = i + 1; j < L.items.size(); ++j)
      if (L.items[i].window.Overlaps(L.items[j].window))
        Fail(L.name, "the windows of reels or discs " + std::to_string(L.items[i].index) + " and " +
                         std::to_string(L.items[j].index) + " overlap");

  // Part sizes.
  {
    // Unset slots must stay out of the lists given to FitCaps; their place at the origin would
    // count as a neighbour and could shrink the real caps.
    std::vector<V2> play;
    for (int i = 0; i < 5; ++i)
      if (NonZero(L.buttons[i])) play.push_back(L.buttons[i]);
    L.tasterSize = L.reel ? FitCaps(play, 1, 12) : FitCaps(play, 118.0f / 78, 14);
    std::vector<V2> others;
    for (int i = 5; i < 9; ++i)
      if (NonZero(L.buttons[i])) others.push_back(L.buttons[i]);
    L.risikoSize = FitCaps(others, 1, 11);
    std::vector<V2> ladder;
    for (const V3& p : L.ladder) ladder.push_back({p.x, p.y});
    // The first two atlas numbers are the width and height of the lamp's cell. The caps take that
    // proportion so the picture is not stretched; 1.7 steps in when there is no height to divide
    // by.
    const float la = L.riskLampAtlas[1] > 0 ? L.riskLampAtlas[0] / L.riskLampAtlas[1] : 1.7f;
    L.ladderLampSize = FitCaps(ladder, la, L.reel ? 7.5f : 11.0f);
    L.goldLampSize = FitCaps(L.goldLamps, 1, 8);
    std::vector<V2> field;
    for (const auto& f : L.lampField) field.push_back(f.pos);
    // A field of more than 21 lamps uses tall caps: at the full width of 9 they are 9 * 52 / 27 =
    // 17.3 high.
    L.lampFieldSize = FitCaps(field, L.lampField.size() > 21 ? 27.0f / 52 : 1, 9);
    std::vector<V2> row;
    for (const auto& f : L.chaseFields) row.push_back(f.pos);
    const float ra = L.riskRowAtlas[1] > 0 ? L.riskRowAtlas[0] / L.riskRowAtlas[1] : 1.7f;
    L.riskRowLampSize = FitCaps(row, ra, 11);
    std::vector<V2> dig(L.digits.begin(), L.digits.begin() + 5);
    dig.erase(std::remove_if(dig.begin(), dig.end(), [](V2 p) { return !NonZero(p); }), dig.end());
    L.digitSize = FitCaps(dig, 33.0f / 47, 6);
    std::vector<V2> lamps, nb;
    // Starts at 1 because entry 0 is the end button, which has its own fixed size.
    for (size_t i = 1; i < L.nudgeButtons.size(); ++i) lamps.push_back({L.nudgeButtons[i].x, L.nudgeButtons[i].y});
    L.nudgeLampSize = FitCaps(lamps, 1, 7);
    for (int r = 0; r < 5; ++r) {
      if (std::fabs(L.nudgeUp[r].x) > 0.1f) nb.push_back({L.nudgeUp[r].x, L.nudgeUp[r].y});
      if (std::fabs(L.nudgeDown[r].x) > 0.1f) nb.push_back({L.nudgeDown[r].x, L.nudgeDown[r].y});
    }
    L.nudgeButtonSize = FitCaps(nb, 1, 10);
    L.endNudgeSize = {10, 10};
    L.coinLampSize = {4, 4};
  }

  // The glass reaches down far enough for every part that sits behind the front plane.
  {
    float low = -30;
    auto take = [&](float y, float z, float half) {
      // Parts at or before the front plane do not need the glass and leave it alone. For the
      // others the edge goes 4 units below the part: a lamp 6 high at y -50 pulls it down to -57.
      if (z > L.frontZ) low = std::min(low, y - half - 4);
    };
    for (const Item& it : L.items) take(it.window.y0, it.pos.z, 0);
    for (const V3& p : L.ladder) take(p.y, p.z, L.ladderLampSize.y / 2);
    for (const V2& p : L.goldLamps) take(p.y, L.goldLampZ, L.goldLampSize.y / 2);
    for (const auto& f : L.lampField) take(f.pos.y, L.lampFieldZ, L.lampFieldSize.y / 2);
    for (const auto& f : L.chaseFields) take(f.pos.y, L.riskRowZ, L.riskRowLampSize.y / 2);
    for (int i = 0; i < 5; ++i)
      if (NonZero(L.digits[i])) take(L.digits[i].y, L.digitRowZ[0], 6);
    for (int i = 0; i < 2; ++i) {
      // A depth near zero marks a coin part that is not there.
      if (std::fabs(L.coinLamps[i].z) > 1) take(L.coinLamps[i].y, L.coinLamps[i].z, 3);
      if (std::fabs(L.coinSlots[i].z) > 1) take(L.coinSlots[i].y, L.coinSlots[i].z, 7);
    }
    // Sides and top are fixed; the lower edge lies between -30 and -92, depending on the parts.
    L.glass = {-64, std::max(low, -92.0f), 64, 114};
  }
  // Runs last because the glass must be final. The lower edge is not among the tests; it was
  // derived from the windows just above.
  for (const Item& it : L.items)
    if (it.window.x0 < L.glass.x0 || it.window.x1 > L.glass.x1 || it.window.y1 > L.glass.y1)
      Fail(L.name, "reel or disc " + std::to_string(it.index) + " lies outside the glass");
  return L;
}

}  // namespace dg::cab
