// The data-file cipher: a byte-wise additive stream cipher whose key stream is the
// program's random generator, seeded per file from the base seed and the file's path.
// Text lists, settings, machine files, pictures, meshes, sounds and music go through it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

class TEncrypt {
 public:
  // 0 when Seed is 0; otherwise Seed plus (Add) or minus the name sum: the sum of
  // i * code of the i-th byte (from 1) of Name with a..z turned into A..Z, in 32-bit
  // arithmetic. Letter case does not change the seed; "\" and "/" do.
  int32_t NameSeed(const std::string& Name, int32_t Seed, bool Add);
  // CryptMemory when Seed is not 0.
  void ProcessStream(std::vector<uint8_t>& Stream, uint8_t Direction, bool TableMode, int32_t Seed);
  // Direction 0 enciphers (b + r), 1 deciphers (b - r), with r = Random(256) per byte
  // from RandSeed = Seed; any other Direction leaves the bytes alone and draws nothing.
  // The caller's RandSeed is kept and restored, so the game's sequence is undisturbed.
  // TableMode True selects the same cipher as False: no file is written with any other.
  void CryptMemory(std::vector<uint8_t>& Stream, uint8_t Direction, bool TableMode, int32_t Seed);
  // List := the lines of the (deciphered) file. Throws plat::FileOpenError when missing.
  void LoadList(const std::string& FileName, uint8_t Direction, plat::StringList& List, int32_t Seed,
                bool TableMode, bool UseNameSeed);
  // Writes the lines (CR LF after each), enciphered, replacing the file atomically.
  // Throws plat::FileCreateError when the file cannot be written.
  void SaveList(const std::string& FileName, uint8_t Direction, const plat::StringList& List, int32_t Seed,
                bool TableMode, bool UseNameSeed);
  // List := the names of the regular files matching Mask ("Machines\*.txt"), without
  // names starting with ".".
  void ListFiles(const std::string& Mask, plat::StringList& List);
};

inline TEncrypt* Encrypt = nullptr;

// The lines of an enciphered data list read as every data file is (decipher, base seed,
// name-derived seed). False, with no lines, when the file is missing or cannot be read.
bool LoadDataList(const std::string& FileName, int32_t BaseSeed, plat::StringList& Lines);

// The program's base seed; the demo data are enciphered with the same value, so it is
// part of the data format. ("KK" and 3.05 in hexadecimal.)
constexpr int32_t FixedBaseSeed = 0x4B4B0305;

// Reads the whole file (Windows path relative to the current directory) and deciphers it
// with NameSeed(FileName, Seed, false): the shared first step of the picture, sound,
// music and mesh loaders. Throws plat::FileOpenError when missing.
std::vector<uint8_t> LoadDecipheredFile(const std::string& FileName, int32_t Seed);
