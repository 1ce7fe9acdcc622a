// Enciphers a data file with the game's own cipher, seeded from its Windows path.
#include "datagen/datagen.h"
#include "framework/u_Encrypt.h"

namespace dg {

int32_t SeedForPath(const std::string& winPath) {
  TEncrypt cipher;
  return cipher.NameSeed(winPath, FixedBaseSeed, false);
}

Bytes EncipherForPath(const std::string& winPath, const Bytes& plain) {
  TEncrypt cipher;
  Bytes stored = plain;
  // A derived seed of 0 leaves the file in the clear, as the game's readers expect.
  cipher.ProcessStream(stored, 0, false, SeedForPath(winPath));
  return stored;
}

}  // namespace dg
