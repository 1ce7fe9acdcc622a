/*
 * Builds one output tree at a time in shared process-wide state. BeginOutput opens the tree, Emit
 * and EmitLines write files and record an entry for each, and FinishOutput turns the entries into
 * the file list, the stale-file clean-up and the manifest before closing the tree. Generators sit
 * in a separate list that RunAll sorts and calls, so a tree must be open before a generator that
 * emits can run. The state has no lock, so calls must not overlap.
 */
#include "datagen/datagen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/text.h"

namespace dg {

Bytes EncipherForPath(const std::string& winPath, const Bytes& plain);  // cipher_link.cpp
int32_t SeedForPath(const std::string& winPath);                       // cipher_link.cpp

namespace {

// size and sha256 describe the plain bytes, not the stored ones; seed is 0 for a file stored
// plain.
struct Entry {
  std::string winPath;
  size_t size;
  Req req;
  int32_t seed;
  std::string sha256;
};

struct State {
  std::filesystem::path out;
  std::string dataDir;
  std::vector<Entry> entries;
  bool open = false;
};

State& S() {
  static State s;
  return s;
}

struct Gen {
  std::string name;
  int order;
  Generator fn;
};

// Register objects are static in other modules and may be built in any order before main; a
// function-local static exists from the first push onwards.
std::vector<Gen>& Generators() {
  static std::vector<Gen> g;
  return g;
}

// "Machines\M1.txt" -> <out>/MACHINES/M1.txt: folders upper case, file name kept.
std::filesystem::path DiskPath(const std::string& winPath) {
  std::filesystem::path p = S().out;
  size_t start = 0;
  // Each pass takes the text up to the next backslash. For "Machines\M1.txt" bs is 8, so
  // "Machines" is upper-cased, start becomes 9, and "M1.txt", with no backslash after it, ends the
  // loop.
  while (true) {
    size_t bs = winPath.find('\\', start);
    std::string part = winPath.substr(start, bs == std::string::npos ? std::string::npos : bs - start);
    // A leading, doubled or trailing backslash gives an empty part. Dots are refused because they
    // could lead out of the tree.
    if (part.empty() || part == "." || part == "..") throw std::runtime_error("bad data path: " + winPath);
    if (bs == std::string::npos) {
      p /= part;
      break;
    }
    std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::toupper(c); });
    p /= part;
    start = bs + 1;
  }
  return p;
}

}  // namespace

void BeginOutput(const std::string& outDir) {
  S().out = outDir;
  // Only the records are dropped; files already on disk stay, so Emit can compare against them.
  S().entries.clear();
  S().open = true;
  std::filesystem::create_directories(S().out);
}

void Emit(const std::string& winPath, const Bytes& bytes, Req req, Cipher cipher) {
  if (!S().open) throw std::runtime_error("Emit before BeginOutput: " + winPath);
  if (winPath.find('/') != std::string::npos) throw std::runtime_error("data paths use backslashes: " + winPath);
  std::filesystem::path p = DiskPath(winPath);
  std::filesystem::create_directories(p.parent_path());
  Bytes stored = cipher == Cipher::Enciphered ? EncipherForPath(winPath, bytes) : bytes;
  const Entry entry{winPath, bytes.size(), req, cipher == Cipher::Enciphered ? SeedForPath(winPath) : 0,
                    Sha256Hex(bytes)};
  // Write only when the content changed, so rebuilding keeps file times of unchanged data.
  {
    // The enclosing block closes this reader before the same file is opened for writing.
    std::ifstream in(p, std::ios::binary);
    if (in) {
      Bytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == stored) {
        // An unchanged file still needs its entry, or FinishOutput would leave it out of the lists
        // and delete it as stale.
        S().entries.push_back(entry);
        return;
      }
    }
  }
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + p.string());
  f.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
  S().entries.push_back(entry);
}

// Adds no entry, so the folder appears in neither the file list nor the manifest.
void EmitFolder(const std::string& winFolder) {
  if (!S().open) throw std::runtime_error("EmitFolder before BeginOutput: " + winFolder);
  // DiskPath keeps the last component's case; a folder is upper case throughout.
  std::filesystem::create_directories(DiskPath(winFolder + "\\x").parent_path());
}

void EmitLines(const std::string& winPath, const std::vector<std::string>& lines, Req req, Cipher cipher) {
  Bytes b;
  for (const auto& l : lines) {
    b.insert(b.end(), l.begin(), l.end());
    b.push_back('\r');
    b.push_back('\n');
  }
  Emit(winPath, b, req, cipher);
}

void FinishOutput(const std::string& manifestPath) {
  std::vector<std::string> required;
  for (const auto& e : S().entries)
    if (e.req == Req::Required) required.push_back(e.winPath);
  std::sort(required.begin(), required.end());
  // unique drops only neighbouring repeats, hence the sort first; a path emitted twice counts once
  // in N.
  required.erase(std::unique(required.begin(), required.end()), required.end());
  for (const auto& r : required)
    if (!std::filesystem::is_regular_file(DiskPath(r))) throw std::runtime_error("required file missing: " + r);
  std::vector<std::string> list;
  list.push_back(std::to_string(required.size()));
  list.insert(list.end(), required.begin(), required.end());
  // Must run while the tree is open and before the written set is built. Being Optional, the list
  // does not name itself.
  EmitLines("FILELIST.TXT", list, Req::Optional);
  if (!manifestPath.empty()) {
    // Files of the previous run that this run did not write are stale: remove them.
    std::set<std::filesystem::path> written;
    // Compares disk paths, so a folder respelled from "Machines" to "MACHINES" does not make its
    // files stale.
    for (const auto& e : S().entries) written.insert(DiskPath(e.winPath));
    std::ifstream old(manifestPath);
    for (std::string line; std::getline(old, line);) {
      const std::string winPath = line.substr(0, line.find('\t'));
      // DiskPath does not check for forward slashes, so such lines are skipped here.
      if (winPath.empty() || winPath.find('/') != std::string::npos) continue;
      try {
        const auto p = DiskPath(winPath);
        if (!written.count(p) && std::filesystem::is_regular_file(p)) std::filesystem::remove(p);
      } catch (const std::runtime_error&) {
        // Not a data path: leave it alone.
      }
    }
    // The old manifest must be read to its end before the same path is truncated below.
    old.close();
    std::vector<Entry> entries = S().entries;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.winPath < b.winPath; });
    std::ofstream m(manifestPath, std::ios::trunc);
    for (const auto& e : entries)
      m << e.winPath << '\t' << e.seed << '\t' << e.size << '\t' << e.sha256 << '\t'
        << (e.req == Req::Required ? "required" : "optional") << '\n';
    if (!m) throw std::runtime_error("cannot write " + manifestPath);
  }
  S().open = false;
}

const std::string& DataDir() { return S().dataDir; }
void SetDataDir(const std::string& dir) { S().dataDir = dir; }

std::vector<std::string> ReadTextSource(const std::string& relPath) {
  if (S().dataDir.empty()) throw std::runtime_error("no data folder given for " + relPath);
  const std::filesystem::path p = std::filesystem::path(S().dataDir) / relPath;
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::StringList utf8;
  utf8.SetText(text);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < utf8.Count(); ++i) {
    std::string cp;
    // Converts line by line so that the error can name the line, counted from 1.
    if (!plat::TryUtf8ToCp1252(utf8[i], cp))
      throw std::runtime_error(p.string() + " line " + std::to_string(i + 1) +
                               ": a character that Windows-1252 cannot show, or no UTF-8");
    lines.push_back(std::move(cp));
  }
  return lines;
}

Register::Register(const char* name, int order, Generator fn) { Generators().push_back({name, order, fn}); }

void RunAll() {
  // Sorts a copy, leaving the registered list as it was; an exception from one generator stops the
  // rest.
  auto gens = Generators();
  std::sort(gens.begin(), gens.end(),
            [](const Gen& a, const Gen& b) { return std::tie(a.order, a.name) < std::tie(b.order, b.name); });
  for (const auto& g : gens) g.fn();
}

}  // namespace dg
