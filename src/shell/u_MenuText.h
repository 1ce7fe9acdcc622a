// Screens and their texts, applying clicked lines, backgrounds, hints and value texts.
#pragma once

class TMenuText {
 public:
  void BuildScreen(bool ScreenChanged);
};

inline TMenuText* MenuText = nullptr;
