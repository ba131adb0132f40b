#pragma once

#include <cstdint>

namespace creavelt {

// Whether a process with this id runs on this machine now. The one place that asks the
// operating system about other processes.
bool processAlive(std::int64_t pid);

}  // namespace creavelt
