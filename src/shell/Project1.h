// The main program: start-up, the engine callbacks, the per-frame dispatch, shutdown.
#pragma once
#include <cstdint>

// The program: creates the global objects, runs the start-up checks, starts the engine
// and runs its loop. Returns the process exit code.
int Project1Main(int argc, char** argv);

// Runs Body at the top of the program. An error of the run-time library that escapes it (a
// file that cannot be opened, a failed conversion, a bad list index) is shown in a message
// box with its text (stderr when headless); then the game shuts down as usual and the exit
// code is ExitUnhandledError. Otherwise Body's own exit code.
constexpr int ExitUnhandledError = 3;
int RunGuarded(int (*Body)(int, char**), int argc, char** argv);

// Creates the one instance of each global object (nothing when they exist).
void CreateGlobalObjects();
void StartupChecks();
void ShutDownGame();

// The engine callbacks.
void GameWindowCreate();
void GameShutdown();
void GameDrawFrame();
void GameDeviceLost();
void GameDeviceReset();
void GameDeviceCreated();
void GameMouseDown(int32_t Button, uint8_t Shift, int32_t X, int32_t Y);
void GameMouseMove(uint8_t Shift, int32_t X, int32_t Y);
void GameMouseUp(int32_t Button, uint8_t Shift, int32_t X, int32_t Y);
void GameCloseRequest(bool& CanClose);
