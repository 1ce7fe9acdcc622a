// Enciphers a data file with the game's own cipher, seeded from its Windows path.
#include "datagen/datagen.h"

namespace dg {

// Placeholder until the game's cipher unit is linked in: stores the bytes unchanged.
Bytes EncipherForPath(const std::string& winPath, const Bytes& plain) {
  (void)winPath;
  return plain;
}

}  // namespace dg
