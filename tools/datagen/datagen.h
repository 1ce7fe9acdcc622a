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

// Creates a folder of the output tree (upper case) that the game needs even when empty.
void EmitFolder(const std::string& winFolder);

// Ends the output tree: writes FILELIST.TXT (line 0 the count N, then the N required
// paths, sorted; each is checked to exist) and, when a manifest path is given, a
// manifest outside DATAS: per file, sorted by path, "path TAB seed TAB plain size TAB
// SHA-256 of the plain bytes TAB required|optional". Files that the previous manifest
// at that path names and this run did not write are removed from the tree.
void FinishOutput(const std::string& manifestPath = "");

// The folder of the hand-written data sources (data/ in the source tree).
const std::string& DataDir();
void SetDataDir(const std::string& dir);

// The lines of a hand-written text source (relPath below DataDir(), UTF-8, any line
// breaks) in Windows-1252. Throws std::runtime_error naming the file and line when it
// is missing or holds a character that Windows-1252 cannot show.
std::vector<std::string> ReadTextSource(const std::string& relPath);

// Lowercase hexadecimal SHA-256 of bytes (the manifest's content hash).
std::string Sha256Hex(const Bytes& bytes);

// Generator modules register themselves with a name and an order; RunAll runs them
// in ascending order (equal orders by name).
using Generator = void (*)();
struct Register {
  Register(const char* name, int order, Generator fn);
};
void RunAll();

}  // namespace dg
