#include "shell/u_MenuText.h"

// Filled in with the screens and their texts.
void TMenuText::BuildScreen(bool ScreenChanged) {}

// The other value texts come with the option screens; id 102 is the machine file.
void TMenuText::GetValueText(uint8_t Id, std::string& S) {
  S.clear();
  switch (Id) {
    case 102: ReadMachineFile(S); break;
    default: break;
  }
}
