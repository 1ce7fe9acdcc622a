// The slot machine: one class, TMainGame, spread over u_MainGame_<concern>.cpp files.
#pragma once

class TMainGame {
 public:
};

inline TMainGame* MainGame = nullptr;
