/*
 * Ends the picture prefetch at shutdown; the models are freed afterwards.
 */
#include "game/u_MainGame.h"

void TMainGame::ReleaseResources() { StopMachinePrefetch(); }
