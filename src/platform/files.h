// Files in place of the run-time library's file streams, FileExists, FindFirst/FindNext
// and the current directory of Windows.
// The program names files by Windows-style paths ("MESHES\M1\AUTOMAT.ZQM", relative to
// the current directory). On the case-sensitive disk every component is matched without
// regard to ASCII case, as Windows does; "\" and "/" both separate components.
// Not done: drive letters, UNC paths, short (8.3) names, file attributes.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

// Any file failure; the message names the file as the program passed it.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& message, std::string fileName)
      : std::runtime_error(message), fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

// A file that does not exist or cannot be read.
class FileOpenError : public FileError {
 public:
  using FileError::FileError;
};

// A file that cannot be created or written.
class FileCreateError : public FileError {
 public:
  using FileError::FileError;
};

// The disk path of winPath: each component is the entry of that folder equal to it
// (preferred) or else the first entry, in byte order, equal to it without regard to
// case. Components that match nothing are kept as written, so the result names a
// missing file. A path starting with "/" is absolute, any other relative to the
// current directory (the result is then relative too). A path with a ".." component is
// refused: the result is empty, which names no file.
std::string ResolvePath(const std::string& winPath);

bool FileExists(const std::string& winPath);       // an existing regular file
bool DirectoryExists(const std::string& winPath);  // an existing folder

// The whole file. Throws FileOpenError naming winPath when it is missing or unreadable.
std::vector<uint8_t> ReadFile(const std::string& winPath);
// Test hook: reading winPath (the same string without regard to case) fails with an I/O
// error while the file stays as it is; an empty path ends it.
void SetReadErrorForTests(const std::string& winPath);

// Replaces (or creates) the file so that a crash at any moment leaves either the old or
// the new content: a temporary file in the same folder, fsync, rename over the target,
// fsync of the folder. An existing file matching without regard to case is replaced
// under its own name. Throws FileCreateError (the folder must exist).
void WriteFileAtomic(const std::string& winPath, const std::vector<uint8_t>& bytes);

// Names (without folder) of the regular files matching mask, e.g. "Sounds\S*.ZQV":
// the folder part is resolved as by ResolvePath, the name part is a Windows wildcard
// ("*" any run, "?" one character, "*.*" everything) matched without regard to case.
// Names starting with "." are left out. Sorted by bytes, so listings are reproducible.
std::vector<std::string> FindFiles(const std::string& mask);

// True when name matches the Windows wildcard pattern without regard to ASCII case.
bool MatchesMask(const std::string& name, const std::string& pattern);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& winPath);  // false when the folder does not exist
// The folder of the running executable (absolute disk path, no final "/").
std::string ExeDir();

}  // namespace plat
