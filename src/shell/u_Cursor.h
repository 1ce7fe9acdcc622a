// The game's own mouse cursor, drawn in the menu and game frames.
#pragma once

class TCursor {
 public:
  // Filled in with the menu frame and its cursor.
};

inline TCursor* Cursor = nullptr;
