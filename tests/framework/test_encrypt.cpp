// The random generator and the data-file cipher, with the generator's emit path.
#include <gtest/gtest.h>

#include <filesystem>

#include "datagen/datagen.h"
#include "framework/u_Encrypt.h"
#include "platform/files.h"
#include "platform/random.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Restores the program's generator after a test that sets it.
struct SeedGuard {
  uint32_t kept = plat::RandSeed;
  ~SeedGuard() { plat::RandSeed = kept; }
};

TEST(Random, IsTheClassLibraryGenerator) {
  SeedGuard g;
  plat::RandSeed = 0;
  std::vector<int32_t> got;
  for (int i = 0; i < 5; ++i) got.push_back(plat::Random(256));
  EXPECT_EQ(got, (std::vector<int32_t>{0, 8, 220, 51, 69}));

  // The state steps by x * 134775813 + 1 modulo 2^32, and the result is the high half
  // of the unsigned product with n.
  plat::RandSeed = 0xFFFFFFFFu;
  const uint32_t next = 0xFFFFFFFFu * 134775813u + 1u;
  EXPECT_EQ(plat::Random(1000), static_cast<int32_t>((uint64_t{next} * 1000u) >> 32));
  EXPECT_EQ(plat::RandSeed, next);
  EXPECT_EQ(plat::Random(0), 0);
  EXPECT_EQ(plat::Random(1), 0);
  for (int i = 0; i < 1000; ++i) {
    const int32_t r = plat::Random(38);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 38);
  }
  // Randomize takes the milliseconds of the UTC day.
  plat::Randomize();
  EXPECT_LT(plat::RandSeed, 24u * 60 * 60 * 1000);
}

TEST(NameSeed, SumsUpperCasedBytesByPosition) {
  TEncrypt e;
  EXPECT_EQ(e.NameSeed("abc", 1000, true), 1000 + 398);
  EXPECT_EQ(e.NameSeed("abc", 1000, false), 1000 - 398);
  EXPECT_EQ(e.NameSeed("abc", 0, false), 0);  // seed 0: not enciphered
  EXPECT_EQ(e.NameSeed("", FixedBaseSeed, false), FixedBaseSeed);
  EXPECT_EQ(e.NameSeed("Machines\\M1REEL3.txt", FixedBaseSeed, false),
            e.NameSeed("MACHINES\\m1reel3.TXT", FixedBaseSeed, false));
  EXPECT_NE(e.NameSeed("MACHINES\\M1.TXT", FixedBaseSeed, false),
            e.NameSeed("MACHINES/M1.TXT", FixedBaseSeed, false));
  EXPECT_NE(e.NameSeed("TEXTURES\\M1.LOW\\SCHEIBEN.ZQG", FixedBaseSeed, false),
            e.NameSeed("TEXTURES\\M1\\SCHEIBEN.ZQG", FixedBaseSeed, false));
  // Bytes above 127 count as unsigned codes and are not case-folded.
  EXPECT_EQ(e.NameSeed("\xE4", 0x1000, true), 0x1000 + 0xE4);
  // The sum wraps in 32 bits, and so does the seed.
  const std::string longName(3000, 'Z');
  uint64_t sum = 0;
  for (uint64_t i = 1; i <= longName.size(); ++i) sum += i * 'Z';
  EXPECT_EQ(e.NameSeed(longName, INT32_MIN, false), static_cast<int32_t>(static_cast<uint32_t>(0x80000000u - sum)));
  EXPECT_EQ(e.NameSeed("a", INT32_MAX, true), static_cast<int32_t>(0x7FFFFFFFu + 65u));
}

TEST(Cipher, AddsAndSubtractsTheKeyStreamAndKeepsTheGameSequence) {
  SeedGuard g;
  TEncrypt e;
  plat::RandSeed = 12345;
  const std::vector<uint8_t> plain = {0, 1, 2, 250, 255, 'A', '\r', '\n'};
  std::vector<uint8_t> data = plain;
  e.CryptMemory(data, 0, false, 0);  // seed 0 as the key: the key stream of RandSeed 0
  const uint8_t key0[] = {0, 8, 220, 51, 69};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(data[i], static_cast<uint8_t>(plain[i] + key0[i])) << i;
  EXPECT_EQ(plat::RandSeed, 12345u);

  for (bool table : {false, true}) {
    data = plain;
    e.ProcessStream(data, 0, table, -77);
    EXPECT_NE(data, plain);
    e.ProcessStream(data, 1, table, -77);
    EXPECT_EQ(data, plain);
    EXPECT_EQ(plat::RandSeed, 12345u);
  }
  data = plain;
  e.ProcessStream(data, 0, false, 0);  // seed 0 leaves the data in the clear
  EXPECT_EQ(data, plain);
  e.CryptMemory(data, 2, false, 99);  // an unknown direction changes nothing
  EXPECT_EQ(data, plain);
}

class CipherFiles : public ::testing::Test {
 protected:
  kktest::TempDir dir;
  kktest::CurrentDirGuard cwd{dir.Path()};
  TEncrypt e;
  SeedGuard g;
};

TEST_F(CipherFiles, ListsWrittenByTheGeneratorReadBackWithTheGamesReader) {
  dg::BeginOutput(dir.Str());
  dg::EmitLines("Machines\\M1.txt", {"FIRST", "", "\xC4NDERN"}, dg::Req::Optional);
  const std::string stored = kktest::ReadDiskFile(dir.Path() / "MACHINES" / "M1.txt");
  EXPECT_EQ(stored.size(), std::string("FIRST\r\n\r\n\xC4NDERN\r\n").size());  // no header, no padding
  EXPECT_NE(stored, "FIRST\r\n\r\n\xC4NDERN\r\n");

  plat::RandSeed = 4242;
  plat::StringList l{"stale"};
  // Opened by another spelling of the same path: same seed, same file.
  e.LoadList("MACHINES\\m1.TXT", 1, l, FixedBaseSeed, false, true);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"FIRST", "", "\xC4NDERN"}));
  EXPECT_EQ(plat::RandSeed, 4242u);
  // A "/" path is another seed: the bytes decipher to garbage.
  e.LoadList("MACHINES/M1.txt", 1, l, FixedBaseSeed, false, true);
  EXPECT_NE(l.Lines(), (std::vector<std::string>{"FIRST", "", "\xC4NDERN"}));
}

TEST_F(CipherFiles, SaveThenLoadGivesTheListBack) {
  fs::create_directories(dir.Path() / "MACHINES");
  const plat::StringList list{"1500", "-1", "T", "07.03.24"};
  plat::RandSeed = 7;
  e.SaveList("MACHINES\\M1.CFG", 0, list, FixedBaseSeed, false, true);
  plat::StringList back;
  e.LoadList("Machines\\M1.cfg", 1, back, FixedBaseSeed, false, true);
  EXPECT_EQ(back, list);
  EXPECT_EQ(plat::RandSeed, 7u);
  EXPECT_NE(kktest::ReadDiskFile(dir.Path() / "MACHINES" / "M1.CFG"), list.Text());
  // Without the name seed the given seed is used as it is.
  e.SaveList("MACHINES\\RAW.TXT", 0, list, 5, false, false);
  std::vector<uint8_t> raw = plat::ReadFile("MACHINES\\RAW.TXT");
  e.CryptMemory(raw, 1, false, 5);
  EXPECT_EQ(std::string(raw.begin(), raw.end()), list.Text());
  EXPECT_THROW(e.SaveList("NOFOLDER\\X.CFG", 0, list, FixedBaseSeed, false, true), plat::FileError);
}

TEST_F(CipherFiles, EmptyAndPlainFiles) {
  kktest::WriteDiskFile(dir.Path() / "EMPTY.TXT", "");
  plat::RandSeed = 99;
  plat::StringList l{"stale"};
  e.LoadList("EMPTY.TXT", 1, l, FixedBaseSeed, false, true);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(plat::RandSeed, 99u);
  // A derived seed of 0 means the file is stored in the clear: "abc" sums to 398.
  kktest::WriteDiskFile(dir.Path() / "abc", "plain\r\ntext");
  e.LoadList("abc", 1, l, 398, false, true);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"plain", "text"}));
  EXPECT_EQ(LoadDecipheredFile("ABC", 398), (std::vector<uint8_t>{'p', 'l', 'a', 'i', 'n', '\r', '\n', 't', 'e', 'x', 't'}));
  EXPECT_THROW(e.LoadList("MISSING.TXT", 1, l, FixedBaseSeed, false, true), plat::FileOpenError);
}

TEST_F(CipherFiles, LoadDecipheredFileReadsWhatTheGeneratorEmits) {
  dg::BeginOutput(dir.Str());
  dg::Bytes png(1000);
  for (size_t i = 0; i < png.size(); ++i) png[i] = static_cast<uint8_t>(i * 7);
  dg::Emit("TEXTURES\\M1REEL3.LOW\\SCHEIBEN.ZQG", png, dg::Req::Optional);
  dg::Emit("GRAPHICS\\PLAIN.ZQG", png, dg::Req::Optional, dg::Cipher::Plain);
  plat::RandSeed = 3;
  EXPECT_EQ(LoadDecipheredFile("Textures\\M1REEL3.LOW\\scheiben.zqg", FixedBaseSeed), png);
  EXPECT_NE(LoadDecipheredFile("Textures\\M1REEL3.LOW\\scheiben.zqg", FixedBaseSeed + 1), png);
  EXPECT_EQ(plat::ReadFile("GRAPHICS\\PLAIN.ZQG"), png);
  EXPECT_EQ(plat::RandSeed, 3u);
  EXPECT_THROW(LoadDecipheredFile("GRAPHICS\\MISSING.ZQG", FixedBaseSeed), plat::FileOpenError);
}

TEST_F(CipherFiles, ListFilesNamesTheMatchingFiles) {
  dg::BeginOutput(dir.Str());
  for (const char* n : {"Machines\\M2.txt", "Machines\\m1.TXT", "MACHINES\\M1.CFG"})
    dg::EmitLines(n, {"x"}, dg::Req::Optional);
  kktest::WriteDiskFile(dir.Path() / "MACHINES" / ".M0.txt", "");
  plat::StringList l{"stale"};
  e.ListFiles("Machines\\*.txt", l);
  l.Sort();
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"m1.TXT", "M2.txt"}));
  e.ListFiles("Nowhere\\*.txt", l);
  EXPECT_EQ(l.Count(), 0);
}

}  // namespace
