#pragma once

#include <cstdint>

namespace creavelt {

// What differs between operating systems, in one place.

// Whether a process with this id runs on this machine now.
bool processAlive(std::int64_t pid);

// Large blocks (a page of FT.PDF being painted, a whole file read) go back to the system
// when freed, instead of the allocator raising its threshold and keeping them in the heap:
// a run over thousands of invoices then peaks lower. Called once at the start of main.
void returnLargeBlocksWhenFreed();

}  // namespace creavelt
