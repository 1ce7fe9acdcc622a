// Windows-style paths on the case-sensitive disk: resolution, listing, reading, atomic writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "datagen/datagen.h"
#include "platform/files.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;
using kktest::ReadDiskFile;
using kktest::WriteDiskFile;

namespace {

// Checks the file layer that takes Windows-style paths, with backslashes and any letter case, on a
// case-sensitive disk. The fixture makes a temporary folder current; tests put files there through
// the data generator or straight to disk, then reach them mostly by relative paths. Lookups answer
// false or an empty list for what they cannot find, while reading and writing throw. These calls
// share the same path rules, so a change in resolution can affect several tests.
class FilesTest : public ::testing::Test {
 protected:
  kktest::TempDir dir;
  // Needs dir built first, which the declaration order ensures; destruction runs the other way, so
  // the guard goes before the folder.
  kktest::CurrentDirGuard cwd{dir.Path()};
};

TEST_F(FilesTest, PathsResolveWithoutRegardToCase) {
  // The generator writes folders in upper case and keeps the file name.
  dg::BeginOutput(dir.Str());
  dg::Emit("Machines\\X.txt", {'1'}, dg::Req::Optional, dg::Cipher::Plain);
  dg::Emit("TEXTURES\\M1REEL3.LOW\\SCHEIBEN.ZQG", {'2'}, dg::Req::Optional, dg::Cipher::Plain);
  ASSERT_TRUE(fs::exists(dir.Path() / "MACHINES" / "X.txt"));

  // The answer carries the spelling found on disk with forward slashes, and stays relative to the
  // current folder.
  EXPECT_EQ(plat::ResolvePath("Machines\\X.txt"), "MACHINES/X.txt");
  EXPECT_EQ(plat::ResolvePath("MACHINES\\x.TXT"), "MACHINES/X.txt");
  EXPECT_EQ(plat::ResolvePath("machines/x.txt"), "MACHINES/X.txt");
  EXPECT_EQ(plat::ResolvePath("textures\\m1reel3.low\\Scheiben.zqg"), "TEXTURES/M1REEL3.LOW/SCHEIBEN.ZQG");
  EXPECT_TRUE(plat::FileExists("Machines\\X.txt"));
  EXPECT_TRUE(plat::FileExists("MACHINES\\x.TXT"));
  EXPECT_EQ(plat::ReadFile("mAcHiNeS\\X.TXT"), std::vector<uint8_t>{'1'});
  EXPECT_FALSE(plat::FileExists("Machines"));  // a folder is no file
  EXPECT_TRUE(plat::DirectoryExists("machines"));
  EXPECT_FALSE(plat::FileExists("Machines\\Y.txt"));
  EXPECT_FALSE(plat::FileExists("Nowhere\\X.txt"));
  EXPECT_FALSE(plat::FileExists(""));
  // An absolute path is resolved from the root.
  EXPECT_TRUE(plat::FileExists(dir.Str() + "/machines/x.txt"));
}

TEST_F(FilesTest, AnExactSpellingIsPreferred) {
  WriteDiskFile(dir.Path() / "a.txt", "lower");
  WriteDiskFile(dir.Path() / "A.TXT", "upper");
  EXPECT_EQ(ReadDiskFile(plat::ResolvePath("a.txt")), "lower");
  EXPECT_EQ(ReadDiskFile(plat::ResolvePath("A.TXT")), "upper");
  // 'A' is 0x41 and 'a' is 0x61, so A.TXT sorts first and wins.
  EXPECT_EQ(ReadDiskFile(plat::ResolvePath("A.txt")), "upper");  // no exact entry: byte order decides
}

TEST_F(FilesTest, ListingsMatchWindowsWildcards) {
  dg::BeginOutput(dir.Str());
  for (const char* n : {"S0.ZQV", "S1.ZQV", "S5.ZQV", "X.ZQV", "s9.zqv", "S2.ZQVX", "ES.ZQV"})
    dg::Emit(std::string("SOUNDS\\") + n, {'x'}, dg::Req::Optional, dg::Cipher::Plain);
  WriteDiskFile(dir.Path() / "SOUNDS" / ".S7.ZQV", "hidden");
  fs::create_directories(dir.Path() / "SOUNDS" / "S8.ZQV");  // a folder is not listed

  using V = std::vector<std::string>;
  // S2.ZQVX fails because the mask must cover the whole name, and ES.ZQV because the name must
  // start with S. Results come in byte order, which puts the lower-case s9 last.
  EXPECT_EQ(plat::FindFiles("Sounds\\S*.ZQV"), (V{"S0.ZQV", "S1.ZQV", "S5.ZQV", "s9.zqv"}));
  EXPECT_EQ(plat::FindFiles("SOUNDS\\S?.zqv"), (V{"S0.ZQV", "S1.ZQV", "S5.ZQV", "s9.zqv"}));
  // Counts the seven emitted files; the dot file and the folder S8.ZQV are left out.
  EXPECT_EQ(plat::FindFiles("sounds\\*.*").size(), 7u);
  EXPECT_EQ(plat::FindFiles("Sounds\\*S*"), (V{"ES.ZQV", "S0.ZQV", "S1.ZQV", "S2.ZQVX", "S5.ZQV", "s9.zqv"}));
  EXPECT_TRUE(plat::FindFiles("Missing\\*.*").empty());
  EXPECT_TRUE(plat::FindFiles("Sounds\\Q*").empty());

  // A star may match nothing and may span dots, and *.* accepts a name with no dot, as on Windows.
  // A question mark takes exactly one character.
  const std::pair<const char*, const char*> yes[] = {
      {"M1REEL3.txt", "*.TXT"}, {"abc", "a?c"}, {"abc", "*"}, {"abc", "a*b*c"}, {"a.b.c", "*.c"}, {"x", "*.*"}};
  for (const auto& [n, m] : yes) EXPECT_TRUE(plat::MatchesMask(n, m)) << n << " " << m;
  const std::pair<const char*, const char*> no[] = {{"ab", "a?c"}, {"abcd", "a?c"}, {"abc.txt", "*.tx"}, {"b", "a*"}};
  for (const auto& [n, m] : no) EXPECT_FALSE(plat::MatchesMask(n, m)) << n << " " << m;
}

TEST_F(FilesTest, NoPathLeavesItsFolder) {
  // Data folder "in" with a listed name that holds backslashes, and a secret beside it.
  fs::create_directories(dir.Path() / "in" / "MACHINES" / "a");
  WriteDiskFile(dir.Path() / "secret.txt", "outside");
  // On this disk a backslash is an ordinary character, so this is one file name. Read as a Windows
  // path it would enter a, climb three folders to the parent of in, and reach the other
  // secret.txt.
  WriteDiskFile(dir.Path() / "in" / "MACHINES" / "a\\..\\..\\..\\secret.txt", "listed");
  kktest::CurrentDirGuard inner{dir.Path() / "in"};
  const auto listed = plat::FindFiles("Machines\\*.txt");
  ASSERT_EQ(listed.size(), 1u);
  const std::string opened = "Machines\\" + listed[0];
  EXPECT_EQ(plat::ResolvePath(opened), "");
  EXPECT_FALSE(plat::FileExists(opened));
  EXPECT_THROW(plat::ReadFile(opened), plat::FileOpenError);
  EXPECT_THROW(plat::WriteFileAtomic(opened, {'x'}), plat::FileCreateError);
  // The third path goes down one folder and up two, so looking at its first part alone would not
  // reveal that it leaves. The last names a folder that exists, so the false answer is a refusal,
  // not a failed lookup.
  for (const char* p : {"..\\secret.txt", "../secret.txt", "MACHINES\\..\\..\\secret.txt", ".."}) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(plat::FileExists(p));
    EXPECT_FALSE(plat::DirectoryExists(p));
    EXPECT_THROW(plat::ReadFile(p), plat::FileOpenError);
    EXPECT_TRUE(plat::FindFiles(std::string(p) + "\\*.*").empty());
  }
  EXPECT_FALSE(plat::SetCurrentDir(".."));
  EXPECT_THROW(plat::WriteFileAtomic("..\\secret.txt", {'x'}), plat::FileCreateError);
  EXPECT_EQ(ReadDiskFile(dir.Path() / "secret.txt"), "outside");
}

TEST_F(FilesTest, AMissingFileIsAnErrorNamingIt) {
  try {
    plat::ReadFile("GRAPHICS\\NOPE.ZQG");
    FAIL() << "no error";
  } catch (const plat::FileOpenError& e) {
    // The error keeps the name as the caller spelled it, not a resolved path.
    EXPECT_EQ(e.FileName(), "GRAPHICS\\NOPE.ZQG");
    EXPECT_NE(std::string(e.what()).find("GRAPHICS\\NOPE.ZQG"), std::string::npos);
  }
  fs::create_directories(dir.Path() / "GRAPHICS");
  EXPECT_THROW(plat::ReadFile("GRAPHICS"), plat::FileOpenError);
  EXPECT_THROW(plat::ReadFile(""), plat::FileOpenError);
  // A pipe is no file: an error, not a read that waits forever.
  ASSERT_EQ(mkfifo((dir.Path() / "PIPE.TXT").c_str(), 0600), 0);
  EXPECT_FALSE(plat::FileExists("pipe.txt"));
  EXPECT_THROW(plat::ReadFile("pipe.txt"), plat::FileOpenError);
}

TEST_F(FilesTest, AtomicWritesReplaceTheFileUnderItsOwnName) {
  fs::create_directories(dir.Path() / "MACHINES");
  WriteDiskFile(dir.Path() / "MACHINES" / "M1.CFG", "old");
  // Resolution finds M1.CFG, so the new content goes under the existing spelling instead of
  // creating m1.cfg beside it.
  plat::WriteFileAtomic("Machines\\m1.cfg", {'n', 'e', 'w'});
  EXPECT_EQ(ReadDiskFile(dir.Path() / "MACHINES" / "M1.CFG"), "new");
  plat::WriteFileAtomic("MACHINES\\M2.HI", {});
  EXPECT_EQ(ReadDiskFile(dir.Path() / "MACHINES" / "M2.HI"), "");
  // Nothing else is left in the folder: no second spelling, no temporary file.
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir.Path() / "MACHINES")) {
    (void)e;
    ++n;
  }
  EXPECT_EQ(n, 2u);
  // A missing folder is not created, and a path ending in a backslash has no file name to write.
  EXPECT_THROW(plat::WriteFileAtomic("NOFOLDER\\X.CFG", {'x'}), plat::FileCreateError);
  EXPECT_THROW(plat::WriteFileAtomic("MACHINES\\", {'x'}), plat::FileCreateError);
}

TEST_F(FilesTest, CurrentAndExecutableFolders) {
  fs::create_directories(dir.Path() / "DATAS" / "MUSIC");
  ASSERT_TRUE(plat::SetCurrentDir("datas"));
  // Compared with the canonical path, since a temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(fs::path(plat::GetCurrentDir()), fs::canonical(dir.Path() / "DATAS"));
  EXPECT_TRUE(plat::DirectoryExists("Music"));
  EXPECT_FALSE(plat::SetCurrentDir("nothing"));
  EXPECT_TRUE(fs::is_directory(plat::ExeDir()));
  EXPECT_TRUE(fs::path(plat::ExeDir()).is_absolute());
}

}  // namespace
