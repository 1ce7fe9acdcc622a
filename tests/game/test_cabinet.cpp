// Cabinet parts and coins on the recording device: where each part is drawn and with which
// alpha, the picking of lever, coin slots, cash-out trays and play coin, the conditions of
// second slots and trays, the money trays, the pile of tray coins and the play-coin frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/kx_engine.h"
#include "game/u_MainGame.h"
#include "shell/u_Variables.h"
#include "support/machine_trace.h"

using kktest::MachineScene;

namespace {

// The tests share the global Machine, Engine and CameraSettings. Each test sets the fields it
// needs, calls one or more draw routines of the game and reads back either the recorded draws or
// the hover flags those routines write.
class Cabinet : public ::testing::Test {
 protected:
  // The slot and tray boxes lie around the origin and move with the positions set below, while the
  // lever and play-coin boxes already lie where the tests aim: (75, 10) and (45, -45).
  void SetUp() override {
    // Parts big enough to be hit by a ray straight along +z through their position.
    scene.Put(MachineModels.Cashout, "CASHOUT", kktest::BoxMesh({-10, -5, -5}, {10, 5, 5}));
    scene.Put(MachineModels.Einwurf, "EINWURF", kktest::BoxMesh({-4, -6, -1}, {4, 6, 1}));
    scene.Put(MachineModels.Hebel, "HEBEL", kktest::BoxMesh({70, -10, -5}, {80, 30, 5}));
    scene.Put(MachineModels.PlayCoin, "PLAYCOIN", kktest::BoxMesh({40, -50, -40}, {50, -40, -30}));
    Machine.IsReelMachine = 1;
    Machine.HasDigitDisplay = 1;
    // Both positions are stored by axis, not by part: slot 0 stands at (50, -32, -24) and slot 1
    // at (-50, -32, 0), tray 0 at (0, -100, -30) and tray 1 at (71, -60, 0).
    Machine.CoinSlotPos = {{50, -50}, {-32, -32}, {-24, 0}};
    Machine.CashOutPos = {{0, 71}, {-100, -60}, {-30, 0}};
    Aim(0, 0);  // at nothing
  }
  // The pick ray straight into the machine through (x, y).
  void Aim(float x, float y) { Engine->PickRay = {{x, y, -400}, {0, 0, 1}}; }
  // Counts what was recorded since the last scene.Clear(), so a test that draws several times has
  // to clear first or earlier draws are counted too.
  size_t Count(const std::string& model) {
    return scene.Draws(model).size();
  }
  // Declared before game, so the scene is constructed first and destroyed last.
  MachineScene scene;
  TMainGame game;
};

}  // namespace

// The camera yaw counts by its size: -12 passes a minimum of 10, 5 does not, and exactly 10 does.
// Credit matters for the first tray of a reel machine alone; its second tray and both money trays
// react at credit 0.
TEST_F(Cabinet, CashOutTraysReactByCreditAndCameraYaw) {
  struct Case {
    bool reel;
    int tray;
    int32_t credit;
    float yaw;
    uint8_t yawMin;
    uint8_t hovered;
  } const cases[] = {
      {true, 0, 0, 0, 0, 0},    {true, 0, 100, 0, 0, 1},   {true, 1, 0, 0, 0, 1},  {true, 0, 100, 5, 10, 0},
      {true, 1, 0, -12, 10, 1}, {true, 1, 0, 5, 10, 0},    {false, 0, 0, 0, 0, 1}, {false, 0, 0, 5, 10, 0},
      {false, 1, 0, 10, 10, 1},
  };
  // A depth above 0 makes the second tray exist; with the 0 from SetUp there would be nothing to
  // hit in the tray 1 cases.
  Machine.CashOutPos.Z[1] = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reel ? "reel" : "money") + " tray " + std::to_string(c.tray) + " credit " +
                 std::to_string(c.credit) + " yaw " + std::to_string(c.yaw));
    Machine.Credit = c.credit;
    CameraSettings.Yaw = c.yaw;
    Machine.CashOutYawMin = c.yawMin;
    Aim(Machine.CashOutPos.X[c.tray], Machine.CashOutPos.Y[c.tray]);
    // Starts from the opposite of the expected flag, so the case passes only if the draw call
    // really writes it.
    Machine.CashOutHovered = 1 - c.hovered;
    // The routine called picks the cabinet family here; Machine.IsReelMachine stays 1 from SetUp
    // in the money cases as well.
    if (c.reel) game.DrawLeverAndCabinet();
    else game.DrawSlotsAndCashout();
    EXPECT_EQ(Machine.CashOutHovered, c.hovered);
  }
}

// The two depths follow different rules. A second slot appears when its z is far enough from 0 on
// either side (-1.5 and 2 do, -0.9 and 0.5 do not), a second tray when its z is above 0 (0.1 does,
// 0 and -5 do not).
TEST_F(Cabinet, SecondCoinSlotAndTrayFollowTheirDepths) {
  struct Case {
    float slotZ1, trayZ1;
    size_t slots, trays;
  } const cases[] = {{-24, 10, 2, 2}, {0.5f, 0, 1, 1}, {-0.9f, -5, 1, 1}, {2, -5, 2, 1}, {-1.5f, 0.1f, 2, 2}};
  for (bool reel : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(reel ? "reel " : "money ") + std::to_string(c.slotZ1) + " " + std::to_string(c.trayZ1));
      Machine.CoinSlotPos.Z[1] = c.slotZ1;
      Machine.CashOutPos.Z[1] = c.trayZ1;
      scene.Clear();
      if (reel) game.DrawLeverAndCabinet();
      else game.DrawSlotsAndCashout();
      EXPECT_EQ(Count("EINWURF"), c.slots);
      EXPECT_EQ(Count("CASHOUT"), c.trays);
      EXPECT_EQ(Count("AUTOMAT"), 1u);
      const auto slots = scene.Draws("EINWURF");
      EXPECT_NEAR(slots[0].world._41, 50, 1e-4f);
      // With one slot the list has a single entry, so slots[1] may be read only in this case.
      if (c.slots == 2) {
        EXPECT_NEAR(slots[1].world._43, c.slotZ1, 1e-4f);
      }
    }
}

TEST_F(Cabinet, CoinSlotsAndLeverArePickedAndReelMachinesWithoutDigitsKeepTheirSlotFlags) {
  // SetUp leaves this depth at 0, which draws one slot; the second must be drawn to be picked.
  Machine.CoinSlotPos.Z[1] = -24;
  Aim(-50, -32);  // the second slot
  game.DrawLeverAndCabinet();
  EXPECT_EQ(Machine.CoinSlotHovered, 1);
  EXPECT_EQ(Machine.LeverHovered, 0);
  Aim(75, 10);
  game.DrawLeverAndCabinet();
  EXPECT_EQ(Machine.LeverHovered, 1);
  // The flag was 1 after the first draw, so this also shows that a draw without a hit clears it.
  EXPECT_EQ(Machine.CoinSlotHovered, 0);
  // Without the digit display no slot or tray is drawn and their flags stay as they were.
  Machine.HasDigitDisplay = 0;
  // The ray still points at the lever, where a draw with the digit display has just cleared the
  // slot flag. A 1 that survives therefore means the flag was not written.
  Machine.CoinSlotHovered = 1;
  Machine.CashOutHovered = 1;
  scene.Clear();
  game.DrawLeverAndCabinet();
  EXPECT_EQ(Count("EINWURF"), 0u);
  EXPECT_EQ(Count("CASHOUT"), 0u);
  EXPECT_EQ(Machine.CoinSlotHovered, 1);
  EXPECT_EQ(Machine.CashOutHovered, 1);
}

// The second copy is the mirror image at -x. At x = -3 the trays stand at -3 and 3; at 0.5 and at
// exactly 1 the two would nearly coincide and one is drawn.
TEST_F(Cabinet, MoneyTrayStandsTwiceOnlyAwayFromTheMiddle) {
  for (auto [x, want] : {std::pair{0.5f, 1}, std::pair{-3.0f, 2}, std::pair{1.0f, 1}}) {
    SCOPED_TRACE(x);
    Machine.MoneyTrayPos[0] = x, Machine.MoneyTrayPos[1] = -95, Machine.MoneyTrayPos[2] = -28;
    scene.Clear();
    game.DrawMoneyTray();
    const auto draws = scene.Draws("HEBEL");
    ASSERT_EQ(draws.size(), size_t(want));
    EXPECT_NEAR(draws[0].world._41, x, 1e-5f);
    if (want == 2) {
      EXPECT_NEAR(draws[1].world._41, -x, 1e-5f);
    }
    EXPECT_NEAR(draws[0].world._42, -95, 1e-5f);
  }
}

TEST_F(Cabinet, TrayCoinsPileUpToTheHeightLimitWithTheirFade) {
  Machine.TrayArea[4] = 20;  // height limit
  Machine.TrayArea[5] = 10;  // base height
  // Tray coins are numbered from 1, so entry 0 is left out here and draws[k] belongs to coin k +
  // 1.
  for (int i = 1; i <= 255; ++i) {
    Machine.TrayCoinX[i] = 0.1f * i;
    Machine.TrayCoinZ[i] = -30 - 0.01f * i;
    Machine.TrayCoinTurn[i] = 0.02f * i;
  }
  // 127.5 lies halfway between 127 and 128 and rounds to the even 128, which the material check
  // below expects.
  Machine.TrayAlpha = 127.5f;
  Machine.TrayCount = 30;
  scene.Clear();
  game.DrawTrayCoins();
  const auto coins = scene.Draws("COIN");
  ASSERT_EQ(coins.size(), 19u) << "coins 1 to 19; coin 20 would stand at the limit";
  for (size_t k = 0; k < coins.size(); ++k) {
    const int i = int(k) + 1;
    EXPECT_NEAR(coins[k].world._42, 10 + 0.5f * i, 1e-4f);
    EXPECT_NEAR(coins[k].world._41, 0.1f * i, 1e-4f);
    // A turn about y puts the cosine in _11 and the negative sine in _13. The largest angle is
    // 0.02 x 19 = 0.38, so atan2 gives it back without wrapping.
    EXPECT_NEAR(std::atan2(-coins[k].world._13, coins[k].world._11), 0.02f * i, 1e-4f) << "turned about y";
    EXPECT_TRUE(coins[k].alpha);
  }
  EXPECT_NEAR(Engine->Material.Diffuse.a, 128 / 255.0f, 1e-6f) << "nearest integer, halves to even";
  EXPECT_NEAR(coins[0].cell[0], 0.2176563f, 1e-5f) << "the tray coin of the digit display";
  EXPECT_NEAR(coins[0].cell[2], 0.6704688f, 1e-5f);
  // Without the digit display the bet-coin cell set before stays.
  Machine.HasDigitDisplay = 0;
  scene.Clear();
  game.DrawTrayCoins();
  for (const auto& l : scene.rec.device->Trace()) EXPECT_EQ(l.find("TEXTURE0"), std::string::npos) << l;
  // An empty tray draws nothing and leaves the material alone.
  Machine.TrayCount = 0;
  Machine.TrayAlpha = 0;
  scene.Clear();
  game.DrawTrayCoins();
  EXPECT_TRUE(scene.rec.device->Trace().empty());
}

TEST_F(Cabinet, PlayCoinRunsItsInsertFramesOrFollowsTheLever) {
  Engine->FrameDelta = 0.2f;
  Machine.PlayCoinFrame = 1;
  game.DrawPlayCoin();
  // The coin runs 250 frames a second: 1 + 0.2 x 250 = 51, and the next draw reaches 101, past the
  // end.
  EXPECT_FLOAT_EQ(Machine.PlayCoinFrame, 51);
  game.DrawPlayCoin();
  EXPECT_FLOAT_EQ(Machine.PlayCoinFrame, 0) << "101 turns into 0";
  // A frame below 1 is no running insertion: it drops to 0 instead of advancing to 50.4.
  Machine.PlayCoinFrame = 0.4f;
  scene.Clear();
  game.DrawPlayCoin();
  EXPECT_FLOAT_EQ(Machine.PlayCoinFrame, 0);
  EXPECT_EQ(Count("PLAYCOIN"), 1u) << "drawn at rest";

  // Without the digit display: posed by the lever before state 20, faded in state 70, else
  // hidden; it is hovered only in state 5.
  Machine.HasDigitDisplay = 0;
  Aim(45, -45);
  const struct {
    uint8_t state;
    size_t draws;
    bool alpha;
    uint8_t hovered;
  } cases[] = {{5, 1, false, 1}, {10, 1, false, 0}, {70, 1, true, 0}, {30, 0, false, 0}};
  // Halfway again, but here the even neighbour is the lower one: 126.5 becomes 126.
  Machine.WinFade = 126.5f;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.state));
    Machine.GameState = c.state;
    // The opposite start value also proves that the hidden coin of state 30 has its flag cleared,
    // not just skipped.
    Machine.PlayCoinHovered = 1 - c.hovered;
    scene.Clear();
    game.DrawPlayCoin();
    const auto draws = scene.Draws("PLAYCOIN");
    ASSERT_EQ(draws.size(), c.draws);
    if (c.draws) {
      EXPECT_EQ(draws[0].alpha, c.alpha);
    }
    if (c.state == 70) {
      EXPECT_NEAR(Engine->Material.Diffuse.a, 126 / 255.0f, 1e-6f);
    }
    EXPECT_EQ(Machine.PlayCoinHovered, c.hovered);
  }
}

// The two info panels stand at x -56 and 56 with a depth of their own, and are opaque even while
// back wall and glass use their alpha variants.
TEST_F(Cabinet, FixedPartsStandWhereTheMachineFileSaysWithTheirAlpha) {
  Machine.BackWallZ = 34;
  Machine.GlassZ = -22;
  Machine.RiskInfoZ[0] = -23, Machine.RiskInfoZ[1] = -24;
  Machine.BackAlphaVariant = 1;
  Machine.GlassAlphaVariant = 1;
  scene.Clear();
  game.DrawBackWall();
  game.DrawGlass();
  game.DrawRiskInfoPanels();
  auto back = scene.Draws("RUCKWAND"), glass = scene.Draws("GLAS"), info = scene.Draws("ENDNUDGE");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NEAR(back[0].world._43, 34, 1e-5f);
  EXPECT_TRUE(back[0].alpha);
  ASSERT_EQ(glass.size(), 1u);
  EXPECT_NEAR(glass[0].world._43, -22, 1e-5f);
  EXPECT_EQ(Count("NOMORESSP"), 0u) << "only while the last special games run";
  ASSERT_EQ(info.size(), 2u);
  EXPECT_NEAR(info[0].world._41, -56, 1e-5f);
  EXPECT_NEAR(info[1].world._41, 56, 1e-5f);
  EXPECT_NEAR(info[1].world._42, 22, 1e-5f);
  EXPECT_NEAR(info[1].world._43, -24, 1e-5f);
  EXPECT_NEAR(info[1].cell[2] * 512, 351, 1e-3f);
  EXPECT_FALSE(info[0].alpha);
  // This phase brings up the sign together with the glass. It keeps z 0 although GlassZ is -22,
  // and with the glass variant at 0 it is opaque.
  Machine.SpecialPhase = 1;
  Machine.GlassAlphaVariant = 0;
  scene.Clear();
  game.DrawGlass();
  const auto sign = scene.Draws("NOMORESSP");
  ASSERT_EQ(sign.size(), 1u);
  EXPECT_NEAR(sign[0].world._43, 0, 1e-5f) << "in place";
  EXPECT_FALSE(sign[0].alpha);
  // The wall shows the picture on the screen.
  scene.Clear();
  game.DrawWall();
  EXPECT_EQ(scene.Events(), (std::vector<std::string>{"T0:SHOWN", "D:ROOM"}));
}
