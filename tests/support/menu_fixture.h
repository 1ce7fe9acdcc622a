// A menu test bench: a generated data folder (the text lists and two demo machines, a
// reel and a money machine) as the current directory, a measurable font, the menu
// objects, and a back buffer of a chosen size on the 800 x 600 design.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/kx_engine.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "support/temp_tree.h"

namespace kktest {

// Every glyph cell of sub-font f is TestFontCell[f] pixels wide and TestFontHeight[f] high;
// spacing 1, base spacing 2; the start-up colour ramps.
constexpr int TestFontCell[4] = {20, 16, 10, 13};
constexpr int16_t TestFontHeight[4] = {34, 26, 17, 22};
void UseTestFont();
// A back buffer of W x H on the 800 x 600 design, font size 100 %.
void UseTestScreen(TKXEngine& Engine, int W, int H);

class MenuBench : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A back buffer of w x h on the 800 x 600 design, font size 100 %.
  void Screen(int W, int H);
  // Builds screen N as a click from another screen would.
  void Build(uint8_t N, bool Changed = true);
  // Writes an enciphered text list into the data folder under its game path.
  void WriteList(const std::string& WinPath, const std::vector<std::string>& Lines);
  std::string Datas() const { return (dir_.Path() / "DATAS").string(); }

  static constexpr const int (&Cell)[4] = TestFontCell;

  TempDir dir_;
  std::unique_ptr<CurrentDirGuard> cwd_;
  std::unique_ptr<TKXEngine> engine_;
  TMenu menu_;
  TEffects effects_;
  TMenuText text_;
  plat::StringList machines_;
  plat::StringList modes_;
};

}  // namespace kktest
