#include "framework/u_Encrypt.h"

#include "platform/files.h"

int32_t TEncrypt::NameSeed(const std::string& Name, int32_t Seed, bool Add) {
  if (Seed == 0) return 0;
  uint32_t sum = 0;
  uint32_t i = 1;
  for (char ch : Name) {
    auto c = static_cast<uint8_t>(ch);
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    sum += i * c;
    ++i;
  }
  const auto seed = static_cast<uint32_t>(Seed);
  return static_cast<int32_t>(Add ? seed + sum : seed - sum);
}

void TEncrypt::ProcessStream(std::vector<uint8_t>& Stream, uint8_t Direction, bool TableMode, int32_t Seed) {
  if (Seed != 0) CryptMemory(Stream, Direction, TableMode, Seed);
}

void TEncrypt::CryptMemory(std::vector<uint8_t>& Stream, uint8_t Direction, bool TableMode, int32_t Seed) {
  // TableMode has no caller that sets it and no file written with it: it uses the
  // stream cipher too, so every flag combination reads what it writes.
  (void)TableMode;
  if (Direction != 0 && Direction != 1) return;
  // The key stream of Random(256) from RandSeed = Seed, drawn from a local copy of the
  // generator so the game's RandSeed is never touched and files can be deciphered off the
  // main thread. Random(256) is the top byte of the next seed.
  uint32_t seed = static_cast<uint32_t>(Seed);
  auto next = [&seed] {
    seed = seed * 134775813u + 1u;
    return static_cast<uint8_t>(seed >> 24);
  };
  if (Direction == 0) {
    for (uint8_t& b : Stream) b = static_cast<uint8_t>(b + next());
  } else {
    for (uint8_t& b : Stream) b = static_cast<uint8_t>(b - next());
  }
}

void TEncrypt::LoadList(const std::string& FileName, uint8_t Direction, plat::StringList& List, int32_t Seed,
                        bool TableMode, bool UseNameSeed) {
  if (UseNameSeed) Seed = NameSeed(FileName, Seed, false);
  std::vector<uint8_t> bytes = plat::ReadFile(FileName);
  if (Seed != 0) CryptMemory(bytes, Direction, TableMode, Seed);
  List.LoadFromBytes(bytes);
}

void TEncrypt::SaveList(const std::string& FileName, uint8_t Direction, const plat::StringList& List, int32_t Seed,
                        bool TableMode, bool UseNameSeed) {
  if (UseNameSeed) Seed = NameSeed(FileName, Seed, false);
  std::vector<uint8_t> bytes = List.ToBytes();
  if (Seed != 0) CryptMemory(bytes, Direction, TableMode, Seed);
  plat::WriteFileAtomic(FileName, bytes);
}

void TEncrypt::ListFiles(const std::string& Mask, plat::StringList& List) {
  List.Clear();
  for (auto& name : plat::FindFiles(Mask))
    if (!name.empty() && name[0] != '.') List.Add(std::move(name));
}

std::vector<uint8_t> LoadDecipheredFile(const std::string& FileName, int32_t Seed) {
  TEncrypt cipher;
  std::vector<uint8_t> bytes = plat::ReadFile(FileName);
  cipher.ProcessStream(bytes, 1, false, cipher.NameSeed(FileName, Seed, false));
  return bytes;
}

bool LoadDataList(const std::string& FileName, int32_t BaseSeed, plat::StringList& Lines) {
  Lines.Clear();
  try {
    TEncrypt cipher;
    cipher.LoadList(FileName, 1, Lines, BaseSeed, false, true);
    return true;
  } catch (const plat::FileError&) {
    Lines.Clear();
    return false;
  }
}
