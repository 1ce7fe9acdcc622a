// The generator's core (emit, FILELIST.TXT, manifest) and the text lists it ships,
// read back with the game's own reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "datagen/datagen.h"
#include "datagen/lists/gen_lists.h"
#include "framework/u_Encrypt.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Resolves the path against the current folder, so callers hold a CurrentDirGuard on the data
// folder first. It loads with FixedBaseSeed, the same base seed that the manifest test below
// passes to NameSeed.
Lines ReadList(const std::string& winPath) {
  TEncrypt e;
  plat::StringList l;
  e.LoadList(winPath, 1, l, FixedBaseSeed, false, true);
  return l.Lines();
}

// Splits each line at its tabs and skips no header. A file that cannot be opened gives no rows, an
// empty line gives a row without columns, and an empty last column is dropped, so callers check
// the sizes before they index.
std::vector<std::vector<std::string>> ReadManifest(const fs::path& p) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    rows.push_back(cols);
  }
  return rows;
}

TEST(Sha256, KnownDigests) {
  auto hex = [](const std::string& s) { return dg::Sha256Hex(dg::Bytes(s.begin(), s.end())); };
  EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first padding block.
  EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 1,000,000 bytes are exactly 15625 blocks of 64, so the padding needs a whole block of its own
  // after many rounds of carried state.
  EXPECT_EQ(hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Gives each test its own temporary tree. dir has to stay the first member: members are
// initialised in the order of declaration, and the two paths are built from it.
class GeneratorCore : public ::testing::Test {
 protected:
  kktest::TempDir dir;
  fs::path out = dir.Path() / "DATAS";
  fs::path manifest = dir.Path() / "manifest.txt";
};

TEST_F(GeneratorCore, FileListNamesTheRequiredFilesAndTheManifestEveryFile) {
  dg::BeginOutput(out.string());
  // The folder is spelled Machines here and MACHINES below. On disk both land in the upper-case
  // folder, while FILELIST.TXT keeps the spelling that was passed in.
  dg::EmitLines("Machines\\M2.txt", {"b"}, dg::Req::Required);
  dg::Emit("GRAPHICS\\DEFAULT.ZQG", {1, 2, 3}, dg::Req::Required);
  dg::Emit("GRAPHICS\\G-1.ZQG", {4}, dg::Req::Optional);
  dg::EmitLines("MACHINES\\M2.cht", {"100"}, dg::Req::Optional, dg::Cipher::Plain);
  dg::Emit("GRAPHICS\\DEFAULT.ZQG", {1, 2, 3}, dg::Req::Required);  // twice: listed once
  dg::EmitFolder("Infos");
  dg::FinishOutput(manifest.string());

  EXPECT_TRUE(fs::is_directory(out / "INFOS"));
  // The plain cipher leaves the bytes readable on disk, so this also pins the line ending: CR LF,
  // after the last line too.
  EXPECT_EQ(kktest::ReadDiskFile(out / "MACHINES" / "M2.cht"), "100\r\n");  // plain
  {
    kktest::CurrentDirGuard cwd(out);
    // The first line is the count and the paths follow sorted, not in the order of the calls:
    // GRAPHICS was emitted after Machines but comes first. The optional files are left out.
    EXPECT_EQ(ReadList("FILELIST.TXT"), (Lines{"2", "GRAPHICS\\DEFAULT.ZQG", "Machines\\M2.txt"}));
  }
  const auto rows = ReadManifest(manifest);
  ASSERT_EQ(rows.size(), 6u);
  std::map<std::string, std::vector<std::string>> byPath;
  for (const auto& r : rows) {
    // The columns are path, name seed, size in bytes, digest and required or optional.
    ASSERT_EQ(r.size(), 5u);
    byPath[r[0]] = r;
  }
  TEncrypt e;
  EXPECT_EQ(byPath["GRAPHICS\\DEFAULT.ZQG"][1], std::to_string(e.NameSeed("GRAPHICS\\DEFAULT.ZQG", FixedBaseSeed, false)));
  EXPECT_EQ(byPath["GRAPHICS\\DEFAULT.ZQG"][2], "3");
  // The digest is taken over the bytes handed to Emit, not over the enciphered file on disk.
  EXPECT_EQ(byPath["GRAPHICS\\DEFAULT.ZQG"][3], dg::Sha256Hex({1, 2, 3}));
  EXPECT_EQ(byPath["GRAPHICS\\DEFAULT.ZQG"][4], "required");
  EXPECT_EQ(byPath["MACHINES\\M2.cht"][1], "0");  // plain files have no seed
  EXPECT_EQ(byPath["FILELIST.TXT"][4], "optional");
  // Rows compare column by column, so this is order by path, which keeps the manifest independent
  // of the order of the emits.
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
}

TEST_F(GeneratorCore, ARequiredFileThatVanishedIsAnError) {
  dg::BeginOutput(out.string());
  dg::Emit("SOUNDS\\X.ZQV", {1}, dg::Req::Required);
  // Emit has already succeeded, so the error can come only from FinishOutput looking at the disk
  // again.
  fs::remove(out / "SOUNDS" / "X.ZQV");
  EXPECT_THROW(dg::FinishOutput(), std::runtime_error);
  // A new BeginOutput starts a fresh run after the failed one. Paths must be separated by
  // backslashes and must not climb with "..", and Emit itself refuses the others.
  dg::BeginOutput(out.string());
  EXPECT_THROW(dg::Emit("SOUNDS/X.ZQV", {1}, dg::Req::Required), std::runtime_error);
  EXPECT_THROW(dg::Emit("SOUNDS\\..\\X.ZQV", {1}, dg::Req::Required), std::runtime_error);
}

TEST_F(GeneratorCore, FilesOfThePreviousRunThatAreNoLongerMadeAreRemoved) {
  dg::BeginOutput(out.string());
  dg::Emit("SOUNDS\\S6.ZQV", {1}, dg::Req::Optional);
  dg::Emit("SOUNDS\\S0.ZQV", {1}, dg::Req::Optional);
  dg::FinishOutput(manifest.string());
  // No run ever emitted this file, so it must outlive the cleanup: the second run may delete
  // S6.ZQV, which the first one made, but may not empty the folder.
  kktest::WriteDiskFile(out / "FIRSTINT.CFG", "written by the game");

  dg::BeginOutput(out.string());
  dg::Emit("SOUNDS\\S0.ZQV", {1}, dg::Req::Optional);
  dg::FinishOutput(manifest.string());
  EXPECT_FALSE(fs::exists(out / "SOUNDS" / "S6.ZQV"));
  EXPECT_TRUE(fs::exists(out / "SOUNDS" / "S0.ZQV"));
  EXPECT_TRUE(fs::exists(out / "FIRSTINT.CFG"));
}

// ---------------------------------------------------------------- the text lists

std::map<std::string, std::string> ValidLists() {
  // The baseline that must pass, so that one replaced file is the only fault in a case. The lists
  // depend on each other: two languages need a number of MUSIC.TXT lines that divides by two.
  return {{"LANGS.TXT", "ENGLISH\nDEUTSCH\n"},        {"MUSIC.TXT", "A\nB\nC\nD\n"},
          {"MESHES.TXT", "HIGH\nLOW\nHOCH\nNIEDRIG\n"}, {"TEXTURES.TXT", "HIGH\nLOW\nHOCH\nNIEDRIG\n"},
          {"DEFRESO.TXT", "800\n600\n"},              {"SPLASH.TXT", "3\n3\n5\nFALSE\n"},
          {"CURSOR.TXT", "0\n0\n$FFFFFFFF\n"},         {"FONTS.TXT", "DEJAVU\nDEJAVUC\n"}};
}

TEST_F(GeneratorCore, ListSourcesAreValidatedNamingTheFile) {
  // Several values lie just outside the type that reads them: 70000 is above the 65535 of a word,
  // 200 above the 127 of a signed byte, and $100000000 is one more than 32 bits hold.
  const std::pair<const char*, const char*> faults[] = {
      {"LANGS.TXT", "English\nDeutsch\n"},          // no glyphs for lower case
      {"LANGS.TXT", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"},
      {"MUSIC.TXT", "A\nB\nC\n"},                   // not a whole block per language
      {"MESHES.TXT", "HIGH\n\nHOCH\nNIEDRIG\n"},    // an empty line
      {"TEXTURES.TXT", ""},
      {"DEFRESO.TXT", "800\n"},
      {"DEFRESO.TXT", "800\n70000\n"},
      {"SPLASH.TXT", "4\n3\n5\nFALSE\n"},
      {"SPLASH.TXT", "3\n3\n5\nMAYBE\n"},
      {"CURSOR.TXT", "200\n0\n$FFFFFFFF\n"},
      {"CURSOR.TXT", "0\n0\n$100000000\n"},
      {"FONTS.TXT", "deja vu\n"},
      {"MUSIC.TXT", "A\nB\nC\n\xE2\x86\x92\n"},      // no Windows-1252 form
      {"LANGS.TXT", "ENGLISH\n\xFF\n"},             // no UTF-8
  };
  for (const auto& [file, text] : faults) {
    kktest::TempDir data;
    for (const auto& [name, content] : ValidLists())
      kktest::WriteDiskFile(data.Path() / "lists" / name, name == file ? text : content);
    dg::SetDataDir(data.Str());
    dg::BeginOutput(out.string());
    // Caught by hand rather than with EXPECT_THROW because the message counts too: it has to name
    // the faulty file.
    try {
      dg::GenerateLists();
      ADD_FAILURE() << file << " accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
  // Without any list sources the generator must fail as well, not write empty lists.
  kktest::TempDir empty;
  dg::SetDataDir(empty.Str());
  EXPECT_THROW(dg::GenerateLists(), std::runtime_error);
}

TEST_F(GeneratorCore, TheShippedSourcesMakeTheListsAndTheMachinesFolder) {
  // The data folder is a setting that outlasts a test, and the previous one left it on a temporary
  // folder, so it is set again here.
  dg::SetDataDir(std::string(KK_SOURCE_DIR) + "/data");
  dg::BeginOutput(out.string());
  dg::GenerateLists();
  dg::FinishOutput(manifest.string());
  EXPECT_TRUE(fs::is_directory(out / "MACHINES"));
  kktest::CurrentDirGuard cwd(out);
  // Of the text lists only FONTS.TXT is required, hence a count of 1.
  EXPECT_EQ(ReadList("FILELIST.TXT"), (Lines{"1", "FONTS.TXT"}));
  EXPECT_EQ(ReadList("MUSIC.TXT").size(), 4u);
}

// The generated data folder of the build.
class BuiltDatas : public ::testing::Test {
 protected:
  // Makes the relative paths in these tests resolve inside the build's data folder for as long as
  // the fixture lives.
  kktest::CurrentDirGuard cwd{KK_DATAS_DIR};
};

TEST_F(BuiltDatas, EveryTextListReadsBackAsDesigned) {
  const std::pair<const char*, Lines> lists[] = {
      {"DEFRESO.TXT", {"800", "600"}},
      {"LANGS.TXT", {"ENGLISH", "DEUTSCH"}},
      {"SPLASH.TXT", {"3", "3", "5", "FALSE"}},
      {"CURSOR.TXT", {"0", "0", "$FFFFFFFF"}},
      {"FONTS.TXT", {"DEJAVU", "DEJAVUC"}},
      {"MESHES.TXT", {"HIGH", "LOW", "HOCH", "NIEDRIG"}},
      {"TEXTURES.TXT", {"HIGH", "LOW", "HOCH", "NIEDRIG"}},
  };
  for (const auto& [file, lines] : lists) EXPECT_EQ(ReadList(file), lines) << file;

  // Two tracks in two languages, drawable with the bitmap font.
  const Lines music = ReadList("MUSIC.TXT");
  ASSERT_EQ(music.size(), 4u);
  for (const auto& name : music) {
    EXPECT_FALSE(name.empty());
    for (char c : name) EXPECT_TRUE(dg::HasGlyph(c)) << name;
  }
  // The values convert as the game's readers take them.
  const Lines cursor = ReadList("CURSOR.TXT");
  EXPECT_EQ(plat::StrToShortInt(cursor[0]), 0);
  // The dollar sign marks hexadecimal, and the value needs all 32 bits unsigned.
  EXPECT_EQ(plat::StrToCardinal(cursor[2]), 0xFFFFFFFFu);
  EXPECT_EQ(plat::StrToWord(ReadList("DEFRESO.TXT")[0]), 800);
  EXPECT_TRUE(plat::DirectoryExists("Machines"));
}

TEST_F(BuiltDatas, FileListNamesExactlyTheRequiredFilesAndAllExist) {
  const Lines list = ReadList("FILELIST.TXT");
  ASSERT_FALSE(list.empty());
  const int32_t n = plat::StrToInt(list[0]);
  // The count line is not part of its own count. This must hold before the loop, which indexes up
  // to n.
  ASSERT_EQ(static_cast<int32_t>(list.size()), n + 1);
  std::set<std::string> listed;
  for (int32_t i = 1; i <= n; ++i) {
    EXPECT_TRUE(plat::FileExists(list[i])) << list[i];
    listed.insert(list[i]);
  }
  EXPECT_TRUE(listed.count("FONTS.TXT"));
  std::set<std::string> required;
  for (const auto& row : ReadManifest(fs::path(KK_BIN_DIR) / ".." / "datas_manifest.txt"))
    if (row.size() == 5 && row[4] == "required") required.insert(row[0]);
  // Comparing sets finds a required file that is not listed as well as a listed one that is not
  // required, whatever the order.
  EXPECT_EQ(listed, required);
}

TEST(Generator, RunsDeterministically) {
  kktest::TempDir dir;
  const fs::path out = dir.Path() / "DATAS";
  const fs::path manifest = dir.Path() / "manifest.txt";
  // The single quotes keep paths with spaces together in the shell.
  const std::string cmd = std::string("'") + KK_DATAGEN_EXE + "' --data '" + KK_SOURCE_DIR + "/data' --out '" +
                          out.string() + "' --manifest '" + manifest.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // The same bytes as the build's own run, file by file.
  const auto rows = ReadManifest(manifest);
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    ASSERT_FALSE(row.empty());
    std::string rel = row[0];
    kktest::CurrentDirGuard cwd(out);
    const std::string fresh = kktest::ReadDiskFile(plat::ResolvePath(rel));
    // Taken only after the fresh file is read, because ResolvePath works from the current folder.
    // The guards are destroyed in reverse order, so each one undoes its own change.
    kktest::CurrentDirGuard cwd2(KK_DATAS_DIR);
    EXPECT_EQ(kktest::ReadDiskFile(plat::ResolvePath(rel)), fresh) << rel;
  }
  // Equal manifests also rule out a file that only one of the two runs made, which the loop over
  // the fresh rows would not notice.
  EXPECT_EQ(kktest::ReadDiskFile(manifest),
            kktest::ReadDiskFile(fs::path(KK_BIN_DIR) / ".." / "datas_manifest.txt"));
}

}  // namespace
