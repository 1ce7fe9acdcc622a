// Full-screen picture transitions (roll, swing, cross-fade, fade).
#pragma once

class TEffects {
 public:
  // Filled in with the picture transitions.
};

inline TEffects* Effects = nullptr;
