#include "game/u_MainGame.h"
