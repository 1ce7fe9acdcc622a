#include "shell/u_MenuText.h"

// The screens are built in u_MenuText_screens.cpp, clicked lines applied in
// u_MenuText_apply.cpp, value texts given in u_MenuText_values.cpp and the machine
// file read in u_MenuText_machinefile.cpp.
