// The information-page reader on arbitrary lines: any page of any file lays out without
// reading past a line's end, and every line draws no more characters than it holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TMenu menu;
  Menu = &menu;
  LineCount = 25;
  if (size < 2) return 0;
  InfoFile = static_cast<uint8_t>(10 + data[0] % 4);
  InfoPage = data[1];
  plat::StringList list;
  list.LoadFromBytes(std::vector<uint8_t>(data + 2, data + size));
  menu.ClearLines();
  ShowInfoPage(list);
  for (int k = 1; k <= 25; ++k)
    if (Lines[k].TextLength < 0 || static_cast<size_t>(Lines[k].TextLength) > Lines[k].Text.size()) __builtin_trap();
  return 0;
}
