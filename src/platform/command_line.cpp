/*
 * Keeps a copy of the program's arguments in one function-local list that SetCommandLine replaces
 * as a whole, so ParamCount answers 0 and ParamStr "" until it has run.
 */
#include "platform/command_line.h"

#include <vector>

namespace plat {

namespace {
std::vector<std::string>& Args() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  Args().clear();
  for (int i = 0; i < argc; ++i) Args().emplace_back(argv[i] ? argv[i] : "");
}

int ParamCount() { return Args().empty() ? 0 : static_cast<int>(Args().size()) - 1; }

std::string ParamStr(int i) {
  if (i < 0 || i >= static_cast<int>(Args().size())) return "";
  return Args()[static_cast<size_t>(i)];
}

}  // namespace plat
