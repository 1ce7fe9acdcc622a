// Full-screen picture transitions (roll, swing, cross-fade, fade).
#pragma once
#include <cstdint>
#include <string>

class TEffects {
 public:
  // Filled in with the picture transitions.
  void StartTransition(const std::string& Name, uint8_t Effect, uint32_t Duration, uint8_t Tag, bool Force);
  void DrawTransition(int32_t P1, int32_t P2, int32_t P3);
};

inline TEffects* Effects = nullptr;

// 0 no transition; 1 roll, 2 swing, 3 cross-fade, 4 fade running.
inline uint8_t TransitionState = 0;
