// Machine drawing on the recording device: the draw order of both cabinet families (the
// textures bound, the lights, the stage-0 transform flags and the sphere maps) in play
// and in the menu, the atlas cells of reels, discs and cylinder items, the spin angle,
// the bounce and nudge offsets, the likelihood picking with the PanelVariant 2 fold, and
// ReelBounceOffset.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "datagen/model/cabinet_layout.h"
#include "datagen/meshes/gen_machine_meshes.h"
#include "datagen/machines/machine_source.h"
#include "framework/kx_engine.h"
#include "game/u_MainGame.h"
#include "shell/u_Variables.h"
#include "support/machine_trace.h"

using kktest::MachineScene;
using Events = std::vector<std::string>;

namespace {

constexpr float kPi = 3.14159265358979f;

// Gives an atlas cell as the event text the scene records: scale u, scale v, offset u, offset v.
// Cell(0.1875f, 0.1875f, 230.0f / 512, 1.0f / 512) becomes "C:0.1875,0.1875,0.4492,0.0020". Cells
// are compared as text, so differences that vanish in four decimals go unnoticed and the format
// has to match the recorder's exactly.
std::string Cell(float su, float sv, float ou, float ov) {
  // A cell with values from 0 to 1 takes 29 characters, well within the buffer.
  char buf[96];
  std::snprintf(buf, sizeof buf, "C:%.4f,%.4f,%.4f,%.4f", su, sv, ou, ov);
  return buf;
}

// The parts of a list of events, one after the other.
Events Join(std::initializer_list<Events> parts) {
  // The order of the parts is kept, because the joined list is compared with the recorded one
  // entry by entry.
  Events all;
  for (const Events& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The jackpot lamp and the nudge controls of ReelMachine(), all dark: the end button, two
// count lamps and the arrow cell of each reel (no arrows placed).
Events JackpotAndNudges() {
  // The two SMALL2 lamps follow from Nudge.MaxNudges = 2. The last three cells, one per reel, have
  // no draw after them: the cell is set although no arrow is placed.
  return {Cell(0.08289062f, 0.06140625f, 0.8950781f, 0.2446875f), "D:JACKPOT",
          Cell(0.1875f, 0.1875f, 230.0f / 512, 1.0f / 512),        "D:ENDNUDGE",
          Cell(0.08289062f, 0.08289062f, 0.8950781f, 0.0025f),     "D:SMALL2",
          Cell(0.08289062f, 0.08289062f, 0.8950781f, 0.0025f),     "D:SMALL2",
          Cell(0.1864063f, 0.1864063f, 0.4497656f, 0.6196875f),
          Cell(0.1864063f, 0.1864063f, 0.4497656f, 0.6196875f),
          Cell(0.1864063f, 0.1864063f, 0.4497656f, 0.6196875f)};
}

// Sets up the reel family with its optional parts switched on, so the order test sees them all;
// tests that want fewer parts switch them off after this call. Fields not named here keep the
// value they had.
void ReelMachine() {
  Machine.IsReelMachine = 1;
  Machine.ReelCount = 3;
  // All five cylinders get a place (x -32, 0, 32, 64, 96) although three reels are set, because a
  // later test raises ReelCount to 5.
  for (int r = 0; r < 5; ++r) {
    Machine.CylinderX[r] = -32.0f + 32 * r;
    Machine.CylinderY[r] = 35;
    Machine.CylinderZ[r] = 12;
  }
  Machine.ButtonCount = 3;
  Machine.HasJackpotMesh = 1;
  Nudge.MaxNudges = 2;
  Machine.HasDigitDisplay = 1;
  Machine.JackpotMax = 500;
  Machine.HasBackWallMesh = 1;
  Machine.ReflectionsOn = 1;
  Machine.HasGlassMesh = 1;
  Machine.HasRiskLadder = 1;
  Machine.HasPlayCoinMesh = 1;
  Machine.HasCoinMesh = 1;
  // Two coins under a height limit of 100 give the two COIN draws at the end of the expected order
  // in play.
  Machine.TrayCount = 2;
  Machine.TrayArea[4] = 100;
  // The first slot and tray get a depth here and the second ones none, so the expected order has
  // one EINWURF and one CASHOUT.
  Machine.CoinSlotPos.Z[0] = -24;
  Machine.CashOutPos.Z[0] = -30;
}

// The counterpart of ReelMachine() for the money family. The counts show up directly in the
// expected order: four lamp fields give four SMALL0 draws, eight ladder lamps eight ZRISIKO draws.
// As it also sets PanelVariant and the cylinder positions, a test with other values must assign
// them after this call.
void MoneyMachine() {
  Machine.IsReelMachine = 0;
  Machine.DiscCount = 3;
  for (int d = 0; d < 5; ++d) {
    Machine.CylinderX[d] = -36.0f + 36 * d;
    // Disc 1 sits at y 6 and the others at 40, which lets the disc tests recognise it by its
    // height.
    Machine.CylinderY[d] = d == 1 ? 6.0f : 40.0f;
    Machine.CylinderZ[d] = -10;
  }
  Machine.HasSpecialGames = 1;
  Machine.LampFieldCount = 4;
  Machine.PanelVariant = 1;
  Machine.ReflectionsOn = 1;
  HasMoneyTrayMesh = 1;
  // Far enough from the middle for a mirrored second tray, hence two HEBEL draws in a row in the
  // play order.
  Machine.MoneyTrayPos[0] = -40;
  Machine.MoneyTrayPos[1] = -95;
  Machine.MoneyTrayPos[2] = -28;
  Machine.HasRiskLadder = 1;
  Machine.LadderLampCount = 8;
  Machine.HasExtraButton = 1;
  Machine.HasWallMesh = 1;
}

// The digit atlas cell of 0.
const std::string kDigit0 = Cell(33.0f / 512, 47.0f / 512, 5.0f / 512, 329.0f / 512);

class Drawing : public ::testing::Test {
 protected:
  // Clears the record before drawing, so the list holds exactly one frame and a test may call this
  // again after changing the machine.
  Events Run() {
    scene.Clear();
    game.DrawMachine();
    return scene.Events(true);
  }
  // Must stay before game: members are constructed in this order and destroyed in reverse.
  MachineScene scene;
  TMainGame game;
};

}  // namespace

TEST_F(Drawing, ReelCabinetOrderInPlay) {
  ReelMachine();
  // The entries name state changes and draws: T0 and T1 a texture bound to stage 0 or 1, L a light
  // setting, C an atlas cell, ttf the stage-0 transform flag, D a mesh. In this list each cell
  // stands between a COUNT2 and the next DISABLE, and the sphere map is switched off before its
  // texture changes and again at the end.
  const Events want = Join({{"W:identity", "M:1.00,1.00,1.00,1.00", "ttf:COUNT2",
                       "T0:SCHEIBEN", "L:full", "lighting",
                       Cell(63.0f / 64, 51.0f / 512, 0, 0), "D:SPWALZE",
                       Cell(63.0f / 64, 51.0f / 512, 0, 51.0f / 512), "D:SPWALZE",
                       Cell(63.0f / 64, 51.0f / 512, 0, 102.0f / 512), "D:SPWALZE",
                       "L:scene", "T0:LICHTER",
                       // risk and bet buttons, then the jackpot lamp and nudge controls
                       Cell(0.1875f, 0.1875f, 199.0f / 512, 415.0f / 512), "D:RISIKO",
                       Cell(0.1864063f, 0.1864063f, 0.0025f, 0.2564063f), "D:RISIKO"},
                      JackpotAndNudges(),
                      {"L:grey",
                       // the credit digits show 0.00
                       kDigit0, "D:ELPF", kDigit0, "D:ELPF", kDigit0, "D:ElDM", kDigit0, "D:ElDM", kDigit0, "D:ElDM",
                       "L:scene",
                       "ttf:DISABLE",
                       "T0:ROOM", "D:ROOM",
                       "L:grey", "T0:BACK", "D:RUCKWAND", "L:scene",
                       "T1:SPHERE", "sphere:on",
                       "T0:GLAS", "D:HEBEL", "D:AUTOMAT", "D:EINWURF", "D:CASHOUT",
                       "sphere:off", "T1:SPHERE2", "sphere:on",
                       "D:GLAS",
                       "ttf:COUNT2",
                       Cell(19.0f / 1024, 19.0f / 1024, 946.0f / 1024, 1.0f / 1024), "D:MUNZAEIN",
                       "T0:RLICHTER",
                       "T0:LICHTER", Cell(0.2176563f, 0.2176563f, 0.4478125f, 0.0025f),
                       "L:grey", "D:PLAYCOIN", Cell(0.2176563f, 0.2176563f, 0.6704688f, 0.0025f), "D:COIN", "D:COIN",
                       "sphere:off", "L:scene",
                       "ttf:DISABLE"}});
  // Compares the whole list, so an additional, missing or repeated state change fails the test
  // just as a draw in the wrong place does.
  EXPECT_EQ(Run(), want);
}

TEST_F(Drawing, ReelCabinetInTheMenuHasNoRoomAndStaysInGreyLight) {
  ReelMachine();
  // With reflections off, neither the SPHERE textures nor the sphere switches may appear in the
  // list.
  Machine.ReflectionsOn = 0;
  // This removes the credit digits as well as the coin slot and the cash-out tray, so HEBEL and
  // AUTOMAT follow each other directly.
  Machine.HasDigitDisplay = 0;
  // TrayCount is still 2 from ReelMachine(), yet no COIN draw is expected.
  Machine.HasCoinMesh = 0;
  Machine.HasGlassMesh = 0;
  Machine.HasRiskLadder = 0;
  ProgramPhase = PhaseMenu;
  CurrentScreen = 49;
  // Where play goes to the scene light after the reels, the menu goes to grey, and ROOM is missing
  // between the digits' place and the back wall.
  const Events want = Join({{"W:identity", "M:1.00,1.00,1.00,1.00", "ttf:COUNT2",
                       "T0:SCHEIBEN", "L:full", "lighting",
                       Cell(63.0f / 64, 51.0f / 512, 0, 0), "D:SPWALZE",
                       Cell(63.0f / 64, 51.0f / 512, 0, 51.0f / 512), "D:SPWALZE",
                       Cell(63.0f / 64, 51.0f / 512, 0, 102.0f / 512), "D:SPWALZE",
                       "L:grey", "T0:LICHTER"},
                      JackpotAndNudges(),
                      {"L:grey",
                       "ttf:DISABLE",
                       "L:grey", "T0:BACK", "D:RUCKWAND",
                       "T0:GLAS", "D:HEBEL", "D:AUTOMAT",
                       "ttf:COUNT2",
                       "T0:LICHTER", Cell(0.2176563f, 0.2176563f, 0.0025f, 0.0025f),
                       "L:grey", "D:PLAYCOIN",
                       "ttf:DISABLE"}});
  EXPECT_EQ(Run(), want);
}

TEST_F(Drawing, MoneyCabinetOrderInPlayAndOnTheMachineChoiceScreen) {
  MoneyMachine();
  // Disc 1 comes before discs 0 and 2, as its cell with v offset 0.5 shows. The ladder lamps take
  // a cell of zeros each, and the room is drawn last, with the SHOWN picture in place of the ROOM
  // texture.
  const Events play = {"W:identity", "M:1.00,1.00,1.00,1.00", "ttf:COUNT2",
                       "L:scene", "lighting",
                       "T0:LICHTER",
                       // credit rollers (tens, units, tenths), special-game units and tens rollers
                       Cell(460.0f / 512, 49.0f / 512, 47.0f / 512, 328.0f / 512), "D:WALZE",
                       Cell(460.0f / 512, 34.0f / 512, 47.0f / 512, 379.0f / 512), "D:WALZE",
                       Cell(460.0f / 512, 34.0f / 512, 47.0f / 512, 379.0f / 512), "D:WALZE",
                       Cell(460.0f / 512, 34.0f / 512, 47.0f / 512, 379.0f / 512), "D:WALZE",
                       Cell(502.0f / 512, 34.0f / 512, 5.0f / 512, 379.0f / 512), "D:WALZE",
                       "T0:SCHEIBEN",
                       Cell(0.5f, 0.5f, 0, 0.5f), "D:SCHEIBE",
                       Cell(0.5f, 0.5f, 0, 0), "D:SCHEIBE",
                       Cell(0.5f, 0.5f, 0.5f, 0), "D:SCHEIBE",
                       "T0:LICHTER",
                       // risk and extra buttons, lamp field
                       Cell(0.1875f, 0.1875f, 1.0f / 512, 415.0f / 512), "D:RISIKO",
                       Cell(0.1875f, 0.1875f, 199.0f / 512, 415.0f / 512), "D:RISIKO",
                       Cell(54.0f / 512, 54.0f / 512, 122.0f / 512, 1.0f / 512), "D:SMALL0",
                       Cell(54.0f / 512, 54.0f / 512, 176.0f / 512, 1.0f / 512), "D:SMALL0",
                       Cell(54.0f / 512, 54.0f / 512, 230.0f / 512, 1.0f / 512), "D:SMALL0",
                       Cell(54.0f / 512, 54.0f / 512, 284.0f / 512, 1.0f / 512), "D:SMALL0",
                       "T0:GLAS",
                       Cell(86.0f / 512, 1, 265.0f / 512, 0), "D:ENDNUDGE",
                       Cell(86.0f / 512, 1, 351.0f / 512, 0), "D:ENDNUDGE",
                       "ttf:DISABLE",
                       "T1:SPHERE", "sphere:on",
                       Cell(74.0f / 512, 52.0f / 512, 875.0f / 1024, 919.0f / 1024), "D:HEBEL", "D:HEBEL",
                       "D:EINWURF", "D:CASHOUT", "D:AUTOMAT",
                       "sphere:off",
                       "T0:BACK", "D:RUCKWAND", "T0:GLAS", "D:GLAS",
                       "ttf:COUNT2",
                       Cell(19.0f / 1024, 19.0f / 1024, 946.0f / 1024, 1.0f / 1024), "D:MUNZAEIN",
                       "T0:RLICHTER",
                       Cell(54.0f / 512, 54.0f / 512, 417.0f / 512, 1.0f / 512), "D:COIN",
                       Cell(0, 0, 0, 0), "D:ZRISIKO", Cell(0, 0, 0, 0), "D:ZRISIKO",
                       Cell(0, 0, 0, 0), "D:ZRISIKO", Cell(0, 0, 0, 0), "D:ZRISIKO",
                       Cell(0, 0, 0, 0), "D:ZRISIKO", Cell(0, 0, 0, 0), "D:ZRISIKO",
                       Cell(0, 0, 0, 0), "D:ZRISIKO", Cell(0, 0, 0, 0), "D:ZRISIKO",
                       "T0:ROOM",
                       "ttf:DISABLE",
                       "T0:SHOWN", "D:ROOM"};
  EXPECT_EQ(Run(), play);

  // The menu: grey light; the wall is left out while the machine choice is shown. The
  // counter display replaces the rollers; no ladder lamps, no reflections.
  ProgramPhase = PhaseMenu;
  CurrentScreen = 49;
  // Seven digit draws now take the place of the five WALZE draws, and they come later in the
  // frame: after the buttons instead of before the discs.
  Machine.CounterDisplay = 1;
  Machine.LadderLampCount = 0;
  Machine.ReflectionsOn = 0;
  Machine.PanelVariant = 0;
  // Without this mesh both HEBEL draws and their cell disappear. The flag is a global of its own,
  // not a field of Machine.
  HasMoneyTrayMesh = 0;
  // The same machine as above, drawn a second time, so the list also shows that nothing of the
  // play frame carries over.
  const Events menu = {"W:identity", "M:1.00,1.00,1.00,1.00", "ttf:COUNT2",
                       "L:grey", "lighting",
                       "T0:SCHEIBEN",
                       Cell(0.5f, 0.5f, 0, 0.5f), "D:SCHEIBE",
                       Cell(0.5f, 0.5f, 0, 0), "D:SCHEIBE",
                       Cell(0.5f, 0.5f, 0.5f, 0), "D:SCHEIBE",
                       "T0:LICHTER",
                       // risk and extra buttons, lamp field
                       Cell(0.1875f, 0.1875f, 1.0f / 512, 415.0f / 512), "D:RISIKO",
                       Cell(0.1875f, 0.1875f, 199.0f / 512, 415.0f / 512), "D:RISIKO",
                       // the classic counter: credit 0.00 and special games 000
                       kDigit0, "D:ELPF", kDigit0, "D:ELPF", kDigit0, "D:ElDM", kDigit0, "D:ElDM",
                       kDigit0, "D:ElDM", kDigit0, "D:ElDM", kDigit0, "D:ElDM",
                       Cell(54.0f / 512, 54.0f / 512, 122.0f / 512, 1.0f / 512), "D:SMALL0",
                       Cell(54.0f / 512, 54.0f / 512, 176.0f / 512, 1.0f / 512), "D:SMALL0",
                       Cell(54.0f / 512, 54.0f / 512, 230.0f / 512, 1.0f / 512), "D:SMALL0",
                       Cell(54.0f / 512, 54.0f / 512, 284.0f / 512, 1.0f / 512), "D:SMALL0",
                       "T0:GLAS",
                       "ttf:DISABLE",
                       "D:EINWURF", "D:CASHOUT", "D:AUTOMAT",
                       "T0:BACK", "D:RUCKWAND", "T0:GLAS", "D:GLAS",
                       "ttf:COUNT2",
                       Cell(19.0f / 1024, 19.0f / 1024, 946.0f / 1024, 1.0f / 1024), "D:MUNZAEIN",
                       "T0:RLICHTER",
                       Cell(54.0f / 512, 54.0f / 512, 417.0f / 512, 1.0f / 512), "D:COIN",
                       "ttf:DISABLE"};
  EXPECT_EQ(Run(), menu);
}

// Covers three to five reels, with the odd ones running. A running reel takes the shared spin
// angle, a standing one its own angle less ReelAngleOffset.
TEST_F(Drawing, ReelsStandingAndRunningTakeTheirBandsAndAngles) {
  ReelMachine();
  for (int count : {3, 4, 5}) {
    SCOPED_TRACE(count);
    Machine.ReelCount = static_cast<uint8_t>(count);
    Machine.SpinSpeed = 10;
    Machine.SpinAngle = 1;
    Machine.ReelAngleOffset = 0.1f;
    for (int r = 0; r < 5; ++r) {
      Machine.ReelRunning[r] = r % 2;
      Machine.ReelAngle[r] = 0.5f * r;
    }
    scene.Clear();
    game.DrawReels();
    // The scene's FrameDelta is 0.01 here: 1 + 10 x 0.01 = 1.1. The running reels below are
    // expected at 1.1 too, so the angle must advance before they are drawn.
    EXPECT_FLOAT_EQ(Machine.SpinAngle, 1.1f) << "SpinSpeed x FrameDelta added first";
    const auto draws = scene.Draws("SPWALZE");
    ASSERT_EQ(draws.size(), size_t(count));
    for (int r = 0; r < count; ++r) {
      const auto& d = draws[size_t(r)];
      const bool running = r % 2 == 1;
      EXPECT_NEAR(d.cell[0], 63.0f / 64, 1e-5f);
      EXPECT_NEAR(d.cell[1], 51.0f / 512, 1e-5f);
      EXPECT_NEAR(d.cell[2], 0, 1e-5f);
      // The atlas holds five standing bands of 51 texels and below them the five running ones,
      // starting at 5 x 51 = 255. Standing reel 2 begins at 102, running reel 3 at 255 + 153 =
      // 408.
      EXPECT_NEAR(d.cell[3], (running ? 255.0f + 51 * r : 51.0f * r) / 512, 1e-5f);
      EXPECT_FLOAT_EQ(d.world._41, Machine.CylinderX[r]) << "reel " << r << " at its own cylinder";
      // The offset is taken from standing reels only: reel 0 stands at -0.1 and reel 2 at 0.9,
      // while running reels show 1.1 unchanged.
      const float angle = running ? 1.1f : 0.5f * r - 0.1f;
      // A turn about x puts the cosine in _22 and the sine in _23; the other reel tests read the
      // angle back from the same two entries.
      EXPECT_NEAR(d.world._22, std::cos(angle), 1e-5f);
      EXPECT_NEAR(d.world._23, std::sin(angle), 1e-5f);
      EXPECT_FALSE(d.alpha);
    }
  }
  // The spin angle starts again from 0 beyond 25000.
  Machine.SpinAngle = 24999.99f;
  // One step adds 100 x 0.01 = 1 and passes 25000. The angle is then set to 0 exactly; the part
  // beyond the limit is not carried over.
  Machine.SpinSpeed = 100;
  game.DrawReels();
  EXPECT_EQ(Machine.SpinAngle, 0.0f);
}

// Reels 0 and 1 get the same angle and the same nudge of 10 degrees, and reel 0 a bounce on top.
// Were both applied to it, it would stand about 13.9 degrees from its angle instead of 3.9.
TEST_F(Drawing, ABouncingReelIgnoresItsNudgeAndAReelWithoutBounceShowsIt) {
  ReelMachine();
  Machine.ReelAngle[0] = Machine.ReelAngle[1] = 1.0f;
  Nudge.Direction[0] = Nudge.Direction[1] = 1;
  Nudge.AngleOffset[0] = Nudge.AngleOffset[1] = 10;
  TReelBounce& b = ReelBounce[0];
  b.SwingsLeft = 3, b.Amplitude = 4, b.Speed = 40, b.Damping = 2, b.Direction = 1, b.KeepSign = 1, b.Phase = 90,
  b.Wave = 1;
  Machine.GameState = 0;  // reel machines bounce in any state
  scene.Clear();
  game.DrawReels();
  const auto draws = scene.Draws("SPWALZE");
  // Reel 0: one bounce step (phase 90 + 40 / 4 x 0.01 x 100 = 100 degrees, wave sin 100).
  const float bounce = std::sin(100 * kPi / 180) * 4;
  // The bounce is a size in degrees, while ReelAngle and the world matrix use radians, hence the
  // conversion here and in the nudge check.
  EXPECT_NEAR(std::atan2(draws[0].world._23, draws[0].world._22), 1.0f + bounce * kPi / 180, 1e-5f);
  EXPECT_NEAR(std::atan2(draws[1].world._23, draws[1].world._22), 1.0f + 10 * kPi / 180, 1e-5f);
  EXPECT_NEAR(std::atan2(draws[2].world._23, draws[2].world._22), 0, 1e-5f) << "no nudge, no bounce";
}

TEST_F(Drawing, DiscsDrawDiscOneFirstWithTheirCellsAndBounceOnlyAfterState49) {
  MoneyMachine();
  Machine.SpinAngle = 2;
  // With speed 0 the spin angle stays at 2 through both draws, so one expected value serves both
  // states.
  Machine.SpinSpeed = 0;
  Machine.ReelRunning[2] = 1;
  for (int d = 0; d < 3; ++d) Machine.ReelAngle[d] = 0.25f * (d + 1);
  // Set to a value too large to miss: a disc that used it would be a whole radian off.
  Machine.ReelAngleOffset = 1;  // not for discs
  for (int d = 0; d < 2; ++d) {
    ReelBounce[d].SwingsLeft = 2, ReelBounce[d].Amplitude = 5, ReelBounce[d].Speed = 30, ReelBounce[d].Damping = 2;
    ReelBounce[d].Direction = 1, ReelBounce[d].KeepSign = 1, ReelBounce[d].Phase = 90, ReelBounce[d].Wave = 1;
  }
  // State 49 has to come first. It must leave the phase at 90, so that state 50 makes the first
  // step, to 90 + 30 / 5 = 96; had state 49 advanced it too, the expected angle would no longer
  // fit.
  for (uint8_t state : {49, 50}) {
    SCOPED_TRACE(int(state));
    Machine.GameState = state;
    scene.Clear();
    game.DrawDiscs();
    const auto draws = scene.Draws("SCHEIBE");
    ASSERT_EQ(draws.size(), 3u);
    const int order[3] = {1, 0, 2};
    // Indexed by disc number, not by draw order; the row of disc 2 is not read, because that disc
    // is running.
    const float standing[3][4] = {{0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 0}};
    for (int k = 0; k < 3; ++k) {
      const int d = order[k];
      const auto& w = draws[size_t(k)];
      EXPECT_NEAR(w.world._41, Machine.CylinderX[d], 1e-4f);
      EXPECT_NEAR(w.world._42, Machine.CylinderY[d], 1e-4f);
      // Discs turn about z, so the angle comes from _11 and _12 and not from the entries used for
      // reels.
      const float angle = std::atan2(w.world._12, w.world._11);
      if (d == 2) {
        // The blurred disc has a quarter of the texture's width, about 256 of 1024: offset 767
        // plus 257 ends at the right edge.
        EXPECT_NEAR(w.cell[0], 257.0f / 1024, 1e-5f);
        EXPECT_NEAR(w.cell[1], 255.0f / 1024, 1e-5f);
        EXPECT_NEAR(w.cell[2], 767.0f / 1024, 1e-5f);
        EXPECT_NEAR(w.cell[3], 513.0f / 1024, 1e-5f);
        EXPECT_NEAR(angle, -2, 1e-5f) << "a running disc turns at the negative spin angle";
      } else {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(w.cell[i], standing[d][i], 1e-5f);
        const float bounce = state > 49 ? std::sin(96 * kPi / 180) * 5 * kPi / 180 : 0;  // phase 90 + 30 / 5
        EXPECT_NEAR(angle, 0.25f * (d + 1) + bounce, 1e-5f);
      }
    }
  }
  // One disc: only disc 1, at cylinder 1.
  Machine.DiscCount = 1;
  // Running this time, so the single disc must show the running cell of disc 1 rather than its
  // standing one.
  Machine.ReelRunning[1] = 1;
  scene.Clear();
  game.DrawDiscs();
  const auto one = scene.Draws("SCHEIBE");
  ASSERT_EQ(one.size(), 1u);
  // Height 6 belongs to cylinder 1 alone, which proves that the disc drawn is not disc 0.
  EXPECT_NEAR(one[0].world._42, 6, 1e-4f);
  EXPECT_NEAR(one[0].cell[1], 257.0f / 1024, 1e-5f);
  EXPECT_NEAR(one[0].cell[3], 767.0f / 1024, 1e-5f);
}

// Layout A has cells 504 x 83, 85 apart: standing at 1, 86 and 171, running 255 lower. Layout B
// has standing cells 500 x 62 from 0 and running cells of half that size from 5 x 62 = 310, 31
// apart. With three discs the items drawn are 0, 2 and 3.
TEST_F(Drawing, CylinderItemsTakeTheCellsOfLayoutsAAndB) {
  MoneyMachine();
  Machine.CylinderReels = 1;
  struct Case {
    uint8_t discs;
    float tilt;
    bool running;
    std::vector<std::vector<float>> cells;  // su, sv, ou, ov in 512 units, per drawn item
    std::vector<int> items;
  };
  const float A = 512.0f * 63 / 64;
  const Case cases[] = {
      {3, 0, false, {{A, 83, 0, 1}, {A, 83, 0, 86}, {A, 83, 0, 171}}, {0, 2, 3}},
      {3, 0, true, {{A, 83, 0, 256}, {A, 83, 0, 341}, {A, 83, 0, 426}}, {0, 2, 3}},
      {5, 3 * kPi / 2, false, {{500, 62, 0, 0}, {500, 62, 0, 62}, {500, 62, 0, 124}, {500, 62, 0, 186}, {500, 62, 0, 248}},
       {0, 1, 2, 3, 4}},
      {5, 3 * kPi / 2, true, {{250, 31, 0, 310}, {250, 31, 0, 341}, {250, 31, 0, 372}, {250, 31, 0, 403}, {250, 31, 0, 434}},
       {0, 1, 2, 3, 4}},
      {1, 3 * kPi / 2, false, {{500, 62, 0, 0}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.discs) + (c.running ? " running" : " standing"));
    Machine.DiscCount = c.discs;
    Machine.ReelTilt = c.tilt;
    // Three flags are enough for five items, because the items share three reels.
    for (int r = 0; r < 3; ++r) Machine.ReelRunning[r] = c.running;
    scene.Clear();
    game.DrawCylinderReels();
    const auto draws = scene.Draws("SPWALZE");
    ASSERT_EQ(draws.size(), c.cells.size());
    for (size_t k = 0; k < draws.size(); ++k) {
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(draws[k].cell[i] * 512, c.cells[k][size_t(i)], 1e-3f) << k;
      // The place follows the item number and not the draw number: with three discs the second
      // draw is item 2 and stands at x 36.
      EXPECT_NEAR(draws[k].world._41, Machine.CylinderX[c.items[k]], 1e-4f);
    }
  }
}

// Five items show three reels: items 0 and 1 reel 0, item 2 reel 1, items 3 and 4 reel 2. Item 3,
// for example, stands at 0.6 - 0.1 = 0.5.
TEST_F(Drawing, CylinderItemsUseTheAngleAndBounceOfTheReelTheyShow) {
  MoneyMachine();
  Machine.CylinderReels = 1;
  Machine.DiscCount = 5;
  Machine.ReelTilt = 0;
  Machine.ReelAngle[0] = 0.2f, Machine.ReelAngle[1] = 0.4f, Machine.ReelAngle[2] = 0.6f;
  Machine.ReelAngleOffset = 0.1f;
  Machine.GameState = 10;  // no bounce below state 50
  // Reel 2 is given a complete swing, so a bounce applied too early would show in items 3 and 4.
  ReelBounce[2].SwingsLeft = 2, ReelBounce[2].Amplitude = 5, ReelBounce[2].Speed = 30, ReelBounce[2].Damping = 2;
  ReelBounce[2].Direction = 1, ReelBounce[2].Phase = 90, ReelBounce[2].Wave = 1, ReelBounce[2].KeepSign = 1;
  scene.Clear();
  game.DrawCylinderReels();
  const auto draws = scene.Draws("SPWALZE");
  ASSERT_EQ(draws.size(), 5u);
  const float reel[5] = {0.2f, 0.2f, 0.4f, 0.6f, 0.6f};
  for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(std::atan2(draws[k].world._23, draws[k].world._22), reel[k] - 0.1f, 1e-5f);
  // Items 1 and 4 take layout B even with tilt 0.
  EXPECT_NEAR(draws[1].cell[0] * 512, 500, 1e-3f);
  // The v offset 248 = 4 x 62 is the fifth standing band of layout B.
  EXPECT_NEAR(draws[4].cell[3] * 512, 248, 1e-3f);
  EXPECT_EQ(ReelBounce[2].Phase, 90) << "not advanced below state 50";
}

// Reels 0 and 2 are drawn twice a frame and reel 1 once. If each draw advanced the bounce, the
// doubled reels would swing twice as fast and their two windows would show different angles; reel
// 1 is the measure for both.
TEST_F(Drawing, BothWindowsOfAReelShowOneBounceAdvancedOncePerFrame) {
  MoneyMachine();
  Machine.CylinderReels = 1;
  Machine.DiscCount = 5;
  Machine.ReelTilt = 0;
  Machine.ReelAngleOffset = 0;
  Machine.GameState = 60;
  // Reels 0 (items 0, 1), 1 (item 2) and 2 (items 3, 4) bounce alike.
  for (int r = 0; r < 3; ++r) {
    Machine.ReelAngle[r] = 0;
    TReelBounce& b = ReelBounce[r];
    b = TReelBounce{};
    b.SwingsLeft = 3, b.Amplitude = 5, b.Speed = 30, b.Damping = 2, b.Direction = 1, b.KeepSign = 1;
    // Phase and Wave are set as a pair, Wave being the sine of Phase, so the swing starts in a
    // consistent state.
    b.Phase = 10, b.Wave = std::sin(10 * 3.14159265f / 180);
  }
  // Each frame adds 30 / 5 x 0.02 x 100 = 12 degrees. Twelve frames lead from 10 to 154, so the
  // whole run stays before the first zero crossing at 180.
  Engine->FrameDelta = 0.02f;
  for (int frame = 0; frame < 12; ++frame) {
    scene.Clear();
    game.DrawCylinderReels();
    const auto draws = scene.Draws("SPWALZE");
    ASSERT_EQ(draws.size(), 5u);
    float angle[5];
    for (size_t k = 0; k < 5; ++k) angle[k] = std::atan2(draws[k].world._23, draws[k].world._22);
    EXPECT_FLOAT_EQ(angle[0], angle[1]) << "frame " << frame;
    EXPECT_FLOAT_EQ(angle[3], angle[4]) << "frame " << frame;
    EXPECT_FLOAT_EQ(angle[0], angle[2]) << "reel 0 swings as fast as reel 1, frame " << frame;
    EXPECT_FLOAT_EQ(angle[3], angle[2]) << "frame " << frame;
    EXPECT_EQ(ReelBounce[0].Phase, ReelBounce[1].Phase);
    EXPECT_EQ(ReelBounce[0].SwingsLeft, ReelBounce[1].SwingsLeft);
  }
  // Without this check a bounce that stood still would pass all the comparisons above.
  EXPECT_GT(ReelBounce[1].Phase, 10.0f) << "the bounce moved";
}

// Entries 25, 26 and 27 belong to reels 0, 1 and 2. Outside the likelihood phase the draw neither
// clears a set entry nor sets the one under the ray; inside it, the old entry 25 goes to 0 and
// entry 27 is set.
TEST_F(Drawing, LikelihoodPickingResetsAndSetsTheReelEntriesOtherPhasesLeaveThem) {
  ReelMachine();
  scene.Put(MachineModels.SpWalze, "SPWALZE", kktest::BoxMesh({-10, -10, -10}, {10, 10, 10}));
  Engine->PickRay = {{32, 35, -300}, {0, 0, 1}};  // through reel 2
  // A leftover flag for a reel the ray does not hit, to tell writing the entries from leaving them
  // alone.
  Machine.HoverFlags[25] = 1;
  ProgramPhase = PhasePlay;
  game.DrawReels();
  EXPECT_EQ(Machine.HoverFlags[25], 1);
  EXPECT_EQ(Machine.HoverFlags[27], 0);
  ProgramPhase = PhaseLikelihood;
  game.DrawReels();
  EXPECT_EQ(Machine.HoverFlags[25], 0);
  EXPECT_EQ(Machine.HoverFlags[26], 0);
  EXPECT_EQ(Machine.HoverFlags[27], 1);
}

TEST_F(Drawing, PanelVariantTwoFoldsFiveItemsIntoThreeReels) {
  // The five-item cylinder machine of the demo data, with its own reel mesh.
  const auto src = dg::machine::Load(std::string(KK_SOURCE_DIR) + "/data/machines/M6CYL5.machine");
  // The layout supplies tilt, item positions and mesh together. They have to come from the same
  // layout, or the rays aimed at the items could miss the mesh.
  const dg::cab::Layout L = dg::cab::MakeLayout(src, 0);
  MoneyMachine();
  Machine.CylinderReels = 1;
  Machine.DiscCount = 5;
  // Overrides the 1 set by MoneyMachine(), so it has to stay after that call; the same goes for
  // the cylinder positions below.
  Machine.PanelVariant = 2;
  Machine.ReelTilt = L.tilt;
  for (const auto& it : L.items) {
    Machine.CylinderX[it.index] = it.pos.x;
    Machine.CylinderY[it.index] = it.pos.y;
    Machine.CylinderZ[it.index] = it.pos.z;
  }
  // A generated mesh in place of a plain box, so that the picking is tried on the shape and tilt
  // of this machine's items.
  scene.Put(MachineModels.SpWalze, "SPWALZE", dg::MachineMesh(L, "SPWALZE"));
  ProgramPhase = PhaseLikelihood;
  // Both windows of an outer reel lead to the same entry: items 0 and 1 to 25, items 3 and 4 to
  // 27.
  const struct {
    int item;
    int entry;  // the one entry set afterwards
  } cases[] = {{0, 25}, {1, 25}, {2, 26}, {3, 27}, {4, 27}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Engine->PickRay = {{Machine.CylinderX[c.item], Machine.CylinderY[c.item], -300}, {0, 0, 1}};
    game.DrawCylinderReels();
    // Looks at five entries although three are used: 28 and 29 must stay 0, which they would not
    // if items were stored without the fold. It also catches an entry left set by the case before.
    for (int e = 25; e <= 29; ++e) EXPECT_EQ(Machine.HoverFlags[e], e == c.entry ? 1 : 0) << "entry " << e;
  }
}

// Follows one swing step by step. The expected offsets are in degrees, the sine of the new phase
// times amplitude and direction.
TEST(ReelBounce, OneStepFollowsThePhaseRuleAndDampsAtZeroCrossings) {
  MachineScene scene;
  TMainGame game;
  Engine->FrameDelta = 0.01f;
  // A reference into the global array, so the calls below change b directly and its fields can be
  // read after each one.
  TReelBounce& b = ReelBounce[0];
  // Phase 165 + 40 / 4 x 0.01 x 100 = 175: still above zero.
  b = TReelBounce{};
  b.SwingsLeft = 3, b.Amplitude = 4, b.Speed = 40, b.Damping = 2, b.Direction = -1, b.KeepSign = 1, b.Phase = 165;
  b.Wave = std::sin(165 * kPi / 180);
  float r = game.ReelBounceOffset(0);
  EXPECT_NEAR(b.Phase, 175, 1e-4f);
  EXPECT_EQ(b.SwingsLeft, 3);
  // Direction -1 turns the positive sine of 175 degrees into a negative offset.
  EXPECT_NEAR(r, -std::sin(175 * kPi / 180) * 4, 1e-5f);
  // At 185 the wave has crossed zero: one swing less, the amplitude divided by the damping.
  r = game.ReelBounceOffset(0);
  EXPECT_EQ(b.SwingsLeft, 2);
  EXPECT_FLOAT_EQ(b.Amplitude, 2);
  EXPECT_NEAR(b.Phase, 185, 1e-4f);
  // The step to 185 still uses amplitude 4, but the offset returned already uses the damped 2:
  // -sin 185 x 2 is about 0.17.
  EXPECT_NEAR(r, -std::sin(185 * kPi / 180) * 2, 1e-5f);
  // Once the end amplitude is reached the swing stops and shows nothing.
  b.EndAmplitude = 1.5f;
  // At the next crossing the amplitude falls to 1, below the end value of 1.5, and the swing ends
  // although one was still left. The limit of 200 steps keeps a swing that fails to stop from
  // hanging the test.
  for (int i = 0; i < 200 && b.SwingsLeft > 0; ++i) r = game.ReelBounceOffset(0);
  EXPECT_EQ(b.SwingsLeft, 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(b.Wave, 0);
  // Above 360 the phase wraps.
  b.SwingsLeft = 1, b.Amplitude = 4, b.Phase = 359;
  game.ReelBounceOffset(0);
  EXPECT_NEAR(b.Phase, 9, 1e-3f);
}

// Tries all six pairs of sign and direction over a full swing. The phase crosses zero several
// times, but the offset may show on one side only.
TEST(ReelBounce, WithoutKeepSignTheSwingStaysOnTheSideOfItsSign) {
  MachineScene scene;
  TMainGame game;
  Engine->FrameDelta = 0.01f;
  for (int sign : {1, 0, -1})
    for (int direction : {1, -1}) {
      SCOPED_TRACE(std::to_string(sign) + " " + std::to_string(direction));
      TReelBounce& b = ReelBounce[1];
      b = TReelBounce{};
      b.Sign = static_cast<int8_t>(sign), b.Direction = static_cast<int8_t>(direction);
      b.SwingsLeft = 6, b.Amplitude = 8, b.Speed = 30, b.Damping = 1.2f, b.EndAmplitude = 0.5f;
      b.Phase = sign * 90.0f, b.Wave = sign >= 0 ? 1.0f : -1.0f;
      bool below = false, above = false;
      for (int i = 0; i < 400 && b.SwingsLeft > 0; ++i) {
        const float r = game.ReelBounceOffset(1);
        // The small tolerance keeps an offset that is practically zero near a crossing from
        // counting for either side.
        below = below || r < -1e-6f;
        above = above || r > 1e-6f;
      }
      // Sign 0 counts as positive. Sign -1 with direction -1 gives a positive offset again, as the
      // two cancel each other.
      const bool positive = (sign >= 0) == (direction > 0);
      EXPECT_EQ(above, positive);
      EXPECT_EQ(below, !positive);
    }
  // With KeepSign the swing passes both sides.
  TReelBounce& b = ReelBounce[1];
  b = TReelBounce{};
  // The values match the run above with sign and direction 1, apart from the end amplitude;
  // KeepSign is what lets the offset reach the other side.
  b.KeepSign = 1, b.Direction = 1, b.SwingsLeft = 6, b.Amplitude = 8, b.Speed = 30, b.Damping = 1.2f, b.Wave = 1,
  b.Phase = 90;
  bool below = false, above = false;
  for (int i = 0; i < 400 && b.SwingsLeft > 0; ++i) {
    const float r = game.ReelBounceOffset(1);
    below = below || r < -1e-6f;
    above = above || r > 1e-6f;
  }
  EXPECT_TRUE(below && above);
}

// The phase step divides by the amplitude and the damping divides the amplitude, so a zero in
// either would give infinite values. Such a swing has to end in its first call with offset 0.
TEST(ReelBounce, ASwingWithoutSizeOrDampingEndsAtOnce) {
  MachineScene scene;
  TMainGame game;
  for (auto [amplitude, damping] : {std::pair{0.0f, 2.0f}, std::pair{3.0f, 0.0f}}) {
    TReelBounce& b = ReelBounce[2];
    b = TReelBounce{};
    b.SwingsLeft = 3, b.Amplitude = amplitude, b.Damping = damping, b.Speed = 30, b.Direction = 1, b.Wave = 1;
    EXPECT_EQ(game.ReelBounceOffset(2), 0);
    EXPECT_EQ(b.SwingsLeft, 0);
    // An infinite or undefined phase would stay in the global entry and spoil later steps, so the
    // return value alone is not enough to check.
    EXPECT_TRUE(std::isfinite(b.Phase));
  }
}
