// The main program: start-up, the engine callbacks, the per-frame dispatch, shutdown.
#pragma once

int Project1Main(int argc, char** argv);
