// The demo data generator's core: every generator module hands its files to Emit,
// which writes them into DATAS under the path the game opens them by.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dg {

using Bytes = std::vector<uint8_t>;

enum class Req {
  Required,  // listed in FILELIST.TXT: the game checks it exists at start-up
  Optional,  // shipped, but the game has a fallback when it is missing
};

enum class Cipher {
  Enciphered,  // stored through the game's data-file cipher, seeded from the path
  Plain,       // stored as it is (the forced-result lists)
};

// Begins an output tree: every later Emit writes below outDir. Tests use this to
// build small fixture folders with the same code the build uses.
void BeginOutput(const std::string& outDir);

// Writes one file. winPath is the Windows-style path relative to DATAS exactly as the
// game spells it ("GRAPHICS\DEFAULT.ZQG", "Machines\M1REEL3.txt"); the cipher seed
// comes from that string. Folders are created in upper case, the file name is kept.
void Emit(const std::string& winPath, const Bytes& bytes, Req req, Cipher cipher = Cipher::Enciphered);

// Writes a text list: Windows-1252 lines, CR LF after every line.
void EmitLines(const std::string& winPath, const std::vector<std::string>& lines, Req req,
               Cipher cipher = Cipher::Enciphered);

// Ends the output tree: writes FILELIST.TXT (the required files) and, when a manifest
// path is given, a manifest outside DATAS (path, size, required flag per line).
void FinishOutput(const std::string& manifestPath = "");

// The folder of the hand-written data sources (data/ in the source tree).
const std::string& DataDir();
void SetDataDir(const std::string& dir);

// Generator modules register themselves with a name and an order; RunAll runs them
// in ascending order (equal orders by name).
using Generator = void (*)();
struct Register {
  Register(const char* name, int order, Generator fn);
};
void RunAll();

}  // namespace dg
