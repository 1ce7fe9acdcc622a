/*
 * Path lookups split a Windows-style path into components, match each folder against the disk and
 * leave the last component to the caller, which matches it as a file or uses it as a wildcard.
 * Reading, atomic writing, listing and changing folder build on that step. In the folder helpers
 * an empty string stands for the current directory, so relative paths stay relative and depend on
 * the process's current directory when used. The only state held here is the path of the simulated
 * read error.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/text.h"

namespace plat {

namespace {

// Empty components are dropped, so "\a//b\" gives "a" and "b". The leading separator is lost too,
// which is why the caller tests for an absolute path itself.
std::vector<std::string> SplitComponents(const std::string& winPath) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : winPath) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// An empty dir adds no slash, since "/name" would turn a relative path into an absolute one.
std::string JoinDisk(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

bool IsDir(const std::string& p) {
  struct stat st {};
  return stat(p.empty() ? "." : p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegular(const std::string& p) {
  struct stat st {};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0;
}

// Entry names of a folder ("" = the current one), "." and ".." left out, byte order.
std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (const dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  closedir(d);
  // readdir gives no useful order; MatchEntry's choice between names differing only in case and
  // the order of FindFiles both rest on this sort.
  std::sort(names.begin(), names.end());
  return names;
}

// The entry of dir that is name: the exact spelling first, else without regard to case.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  // A direct hit avoids listing the folder and lets the exact spelling win over other case
  // variants.
  if (name == "." || name == ".." || Exists(JoinDisk(dir, name))) return name;
  if (!IsDir(dir)) return name;
  for (const auto& e : ListDir(dir))
    if (SameText(e, name)) return e;
  return name;
}

// False when the path has a ".." component: no path leaves the folder it starts in, even
// one built from a listed name that holds a backslash ("a\\..\\..\\x.txt" is a valid Linux name).
bool ResolveFolderAndName(const std::string& winPath, std::string& dir, std::string& namePart) {
  const bool absolute = !winPath.empty() && (winPath[0] == '/' || winPath[0] == '\\');
  auto parts = SplitComponents(winPath);
  for (const auto& p : parts)
    if (p == "..") return false;
  namePart = parts.empty() ? std::string() : parts.back();
  if (!parts.empty()) parts.pop_back();
  dir = absolute ? "/" : "";
  // Each component is looked up in the folder resolved so far, so the order matters. With
  // "meshes/M1" on disk, "MESHES\m1\A.ZQM" gives dir "meshes/M1" and namePart "A.ZQM", still
  // unmatched.
  for (const auto& p : parts) dir = JoinDisk(dir, MatchEntry(dir, p));
  return true;
}

// On a mismatch the last "*" takes one more character and matching restarts after it. For "aab"
// against "*ab", the first "a" matches, "b" fails on the second "a", then the retry from index 1
// matches "ab".
bool WildMatch(const char* n, const char* p) {
  // Iterative glob with one backtrack point for the last "*".
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' ||
               (*p && std::toupper(static_cast<unsigned char>(*p)) == std::toupper(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

// Best effort: a failed open or fsync is not reported.
void FsyncPath(const std::string& p, int flags) {
  const int fd = open(p.empty() ? "." : p.c_str(), flags);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

std::string ResolvePath(const std::string& winPath) {
  std::string dir, name;
  if (!ResolveFolderAndName(winPath, dir, name)) return std::string();
  // No components means the root or the current directory itself; "." keeps that apart from the
  // empty result of a refused path.
  if (name.empty()) return dir.empty() ? "." : dir;
  return JoinDisk(dir, MatchEntry(dir, name));
}

bool FileExists(const std::string& winPath) { return !winPath.empty() && IsRegular(ResolvePath(winPath)); }

bool DirectoryExists(const std::string& winPath) {
  // The empty path is caught first because ResolvePath would turn it into ".", which is a folder.
  const std::string disk = winPath.empty() ? std::string() : ResolvePath(winPath);
  return !disk.empty() && IsDir(disk);
}

namespace {
std::string& ReadErrorPath() {
  static std::string path;
  return path;
}
}  // namespace

void SetReadErrorForTests(const std::string& winPath) { ReadErrorPath() = winPath; }

std::vector<uint8_t> ReadFile(const std::string& winPath) {
  const std::string disk = ResolvePath(winPath);
  if (disk.empty()) throw FileOpenError("Cannot open file \"" + winPath + "\". Not a file", winPath);
  // The comparison uses the path as passed, not the resolved one, so another spelling of the
  // separators does not trigger the error.
  if (!ReadErrorPath().empty() && SameText(ReadErrorPath(), winPath))
    throw FileOpenError("Cannot read file \"" + winPath + "\". " + std::strerror(EIO), winPath);
  // O_NONBLOCK keeps open from waiting on a FIFO without a writer; the fstat check below then
  // rejects anything but a regular file.
  const int fd = open(disk.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileOpenError("Cannot open file \"" + winPath + "\". " + std::strerror(errno), winPath);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw FileOpenError("Cannot open file \"" + winPath + "\". Not a file", winPath);
  }
  std::vector<uint8_t> bytes;
  // The size is only a reservation; the loop reads until end of file, so a file that changes
  // length meanwhile is still handled.
  bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      const int err = errno;
      close(fd);
      throw FileOpenError("Cannot read file \"" + winPath + "\". " + std::strerror(err), winPath);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  close(fd);
  return bytes;
}

void WriteFileAtomic(const std::string& winPath, const std::vector<uint8_t>& bytes) {
  std::string dir, name;
  const bool inside = ResolveFolderAndName(winPath, dir, name);
  // Always throws, so the code after each call relies on not being reached; the descriptor and
  // temporary file must be cleaned up before calling it.
  auto fail = [&](const char* what) {
    throw FileCreateError("Cannot create file \"" + winPath + "\". " + what, winPath);
  };
  if (!inside) fail("The path leaves its folder");
  if (name.empty() || name == ".") fail("No file name");
  if (!IsDir(dir)) fail("The folder does not exist");
  const std::string target = JoinDisk(dir, MatchEntry(dir, name));
  // The temporary file shares the target's folder because rename cannot cross file systems.
  std::string tmp = JoinDisk(dir, "." + name + ".tmpXXXXXX");
  // mkstemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> tmpl(tmp.begin(), tmp.end());
  tmpl.push_back('\0');
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) fail(std::strerror(errno));
  tmp = tmpl.data();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      unlink(tmp.c_str());
      fail(std::strerror(err));
    }
    // write may accept fewer bytes than asked; the next round continues from here.
    done += static_cast<size_t>(n);
  }
  // mkstemp makes the file 0600; saved files get the usual permissions.
  fchmod(fd, 0644);
  // The content must reach the disk before the rename, or a crash could leave the target name on
  // incomplete data.
  if (fsync(fd) != 0) {
    const int err = errno;
    close(fd);
    unlink(tmp.c_str());
    fail(std::strerror(err));
  }
  close(fd);
  if (rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    fail(std::strerror(err));
  }
  // Flushes the folder entry changed by the rename. The new file is already in place, so a failure
  // here does not fail the save.
  FsyncPath(dir, O_RDONLY | O_DIRECTORY);
}

bool MatchesMask(const std::string& name, const std::string& pattern) {
  // As a plain glob "*.*" would demand a dot; this case also accepts names such as "README".
  if (pattern == "*.*") return true;
  return WildMatch(name.c_str(), pattern.c_str());
}

std::vector<std::string> FindFiles(const std::string& mask) {
  std::string dir, pattern;
  std::vector<std::string> found;
  if (!ResolveFolderAndName(mask, dir, pattern) || pattern.empty()) return found;
  for (const auto& e : ListDir(dir)) {
    // Skipping dot names also hides temporary files that an interrupted WriteFileAtomic left
    // behind.
    if (e[0] == '.' || !MatchesMask(e, pattern)) continue;
    if (IsRegular(JoinDisk(dir, e))) found.push_back(e);
  }
  return found;
}

std::string GetCurrentDir() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return ".";
  return buf;
}

bool SetCurrentDir(const std::string& winPath) {
  const std::string disk = ResolvePath(winPath);
  return !disk.empty() && IsDir(disk) && chdir(disk.c_str()) == 0;
}

std::string ExeDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return GetCurrentDir();
  // readlink does not null-terminate, so the length comes from its result.
  std::string p(buf, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return GetCurrentDir();
  // "/opt/g/game" gives "/opt/g"; "/game" must give "/", not an empty string.
  return slash == 0 ? "/" : p.substr(0, slash);
}

}  // namespace plat
