// Test helpers: a temporary folder removed at the end of the test, and a guard that
// makes a folder the current directory for the test's duration.
#pragma once
#include <filesystem>
#include <string>

namespace kktest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class CurrentDirGuard {
 public:
  explicit CurrentDirGuard(const std::filesystem::path& dir);
  ~CurrentDirGuard();
  CurrentDirGuard(const CurrentDirGuard&) = delete;
  CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

 private:
  std::filesystem::path old_;
};

// Writes bytes (a plain file, no cipher) at the disk path dir/rel, making folders.
void WriteDiskFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadDiskFile(const std::filesystem::path& file);

}  // namespace kktest
