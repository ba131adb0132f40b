/*
 * Puts the operating-system calls the program needs behind one interface, with a Windows branch
 * and a POSIX branch in each function: whether a process exists, glibc allocator tuning,
 * whole-file reads and folder listing. The functions share no state. readWholeFile reports failure
 * as an empty optional, and listRegularFiles as false with an error code.
 */
#include "base/platform.h"

#ifdef _WIN32
#include <windows.h>
#include <fstream>
#else
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace creavelt {

bool processAlive(std::int64_t pid) {
  // Returning early matters on POSIX: kill with 0 probes the caller's process group, and with -1
  // it probes every process, so either would answer true.
  if (pid <= 0) return false;
#ifdef _WIN32
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Access denied means the process exists but cannot be opened, so it counts as alive. Any other
  // failure, such as an unused id, counts as not alive.
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool alive = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return alive;
#else
  // Signal 0 only asks whether the process exists; EPERM means it does, owned by another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

void returnLargeBlocksWhenFreed() {
#ifdef __GLIBC__
  // glibc's own default; set explicitly, it no longer grows after the first large free.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

namespace {
// This is 1,073,741,824 bytes. Sizes at or above it are refused, which keeps every accepted size
// within qsizetype and streamsize.
constexpr std::uintmax_t kLargestRead = std::uintmax_t(1) << 30;
}  // namespace

std::optional<QByteArray> readWholeFile(const std::filesystem::path& path) {
#ifdef _WIN32
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size >= kLargestRead) return std::nullopt;
  std::ifstream in;
  // This is called before open, so the stream reads straight into the array with no buffer of its
  // own.
  in.rdbuf()->pubsetbuf(nullptr, 0);
  in.open(path, std::ios::binary);
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  const auto want = static_cast<std::streamsize>(size);
  // A file that shrank after its size was taken reads short and gives nothing.
  if (!in || !in.read(bytes.data(), want) || in.gcount() != want) return std::nullopt;
  return bytes;
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> out;
  struct stat st {};
  // S_ISREG refuses directories, pipes and devices, whose st_size is not their content length.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) < kLargestRead) {
    const qsizetype size = static_cast<qsizetype>(st.st_size);
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
      const ssize_t n = ::read(fd, bytes.data() + done, static_cast<std::size_t>(size - done));
      if (n < 0 && errno == EINTR) continue;
      // A read of 0 means the file ended early, so done stays below size and nothing is returned.
      // A grown file yields only its first size bytes.
      if (n <= 0) break;
      done += n;
    }
    if (done == size) out = std::move(bytes);
  }
  ::close(fd);
  return out;
#endif
}

bool listRegularFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path::string_type>& names,
                      std::error_code& error) {
  // Only error is cleared; new names are appended after whatever names already holds, and names
  // listed before a failure stay in it.
  error.clear();
#ifdef _WIN32
  namespace fs = std::filesystem;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code entryError;  // an entry that cannot be examined is not listed
    if (it->is_regular_file(entryError)) names.push_back(it->path().filename().native());
  }
  return !error;
#else
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    error = std::error_code(errno, std::generic_category());
    return false;
  }
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) error = std::error_code(errno, std::generic_category());
      break;
    }
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // What the entry is (or points to) takes a look of its own; one that cannot be
      // examined is not listed.
      struct stat st {};
      // Flags 0 follows links, so a link to a regular file counts and a dangling link is skipped.
      // The name is looked up relative to the open folder, with no path built.
      regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return !error;
#endif
}

}  // namespace creavelt
