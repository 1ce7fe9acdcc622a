// Stands in for the run-time library's ParamCount and ParamStr: the program's command
// line as the entry point received it.
#pragma once
#include <string>

namespace plat {

// Records the arguments (argv[0] is the program). Called once by the entry point;
// tests call it to script a command line.
void SetCommandLine(int argc, const char* const* argv);
// The number of parameters after the program's name.
int ParamCount();
// Parameter i (1 .. ParamCount()); 0 is the program; "" outside that range.
std::string ParamStr(int i);

}  // namespace plat
