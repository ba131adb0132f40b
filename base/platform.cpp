#include "base/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace creavelt {

bool processAlive(std::int64_t pid) {
  if (pid <= 0) return false;
#ifdef _WIN32
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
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

}  // namespace creavelt
