// Empty stand-ins for routines of other units that are not built yet.
#include "game/u_MainGame.h"

