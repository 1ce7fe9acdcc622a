#include "datagen/datagen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>

namespace dg {

Bytes EncipherForPath(const std::string& winPath, const Bytes& plain);  // cipher_link.cpp

namespace {

struct Entry {
  std::string winPath;
  size_t size;
  Req req;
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

std::vector<Gen>& Generators() {
  static std::vector<Gen> g;
  return g;
}

// "Machines\M1.txt" -> <out>/MACHINES/M1.txt: folders upper case, file name kept.
std::filesystem::path DiskPath(const std::string& winPath) {
  std::filesystem::path p = S().out;
  size_t start = 0;
  while (true) {
    size_t bs = winPath.find('\\', start);
    std::string part = winPath.substr(start, bs == std::string::npos ? std::string::npos : bs - start);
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
  // Write only when the content changed, so rebuilding keeps file times of unchanged data.
  {
    std::ifstream in(p, std::ios::binary);
    if (in) {
      Bytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == stored) {
        S().entries.push_back({winPath, bytes.size(), req});
        return;
      }
    }
  }
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + p.string());
  f.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
  S().entries.push_back({winPath, bytes.size(), req});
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
  required.erase(std::unique(required.begin(), required.end()), required.end());
  std::vector<std::string> list;
  list.push_back(std::to_string(required.size()));
  list.insert(list.end(), required.begin(), required.end());
  EmitLines("FILELIST.TXT", list, Req::Optional);
  if (!manifestPath.empty()) {
    std::ofstream m(manifestPath, std::ios::trunc);
    for (const auto& e : S().entries)
      m << e.winPath << '\t' << e.size << '\t' << (e.req == Req::Required ? "required" : "optional") << '\n';
  }
  S().open = false;
}

const std::string& DataDir() { return S().dataDir; }
void SetDataDir(const std::string& dir) { S().dataDir = dir; }

Register::Register(const char* name, int order, Generator fn) { Generators().push_back({name, order, fn}); }

void RunAll() {
  auto gens = Generators();
  std::sort(gens.begin(), gens.end(),
            [](const Gen& a, const Gen& b) { return std::tie(a.order, a.name) < std::tie(b.order, b.name); });
  for (const auto& g : gens) g.fn();
}

}  // namespace dg
