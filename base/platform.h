#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <QByteArray>

namespace creavelt {

// What differs between operating systems, in one place.

// Whether a process with this id runs on this machine now.
bool processAlive(std::int64_t pid);

// Large blocks (a page of FT.PDF being painted, a whole file read) go back to the system
// when freed, instead of the allocator raising its threshold and keeping them in the heap:
// a run over thousands of invoices then peaks lower. Called once at the start of main.
void returnLargeBlocksWhenFreed();

// A file's bytes, read with its size and one unbuffered read (a folder holds thousands of
// small files: no stream buffer, no seeks, no lookup of the path but the opening). Nothing
// when the file cannot be opened or read whole, or is 1 GB or more.
std::optional<QByteArray> readWholeFile(const std::filesystem::path& path);

// The names of a folder's regular files (a link to one counts), in the order the system
// gives them: names only, no path made for each (a folder of thousands lists in a few
// milliseconds). False, with `error` set, when the folder cannot be read.
bool listRegularFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path::string_type>& names,
                      std::error_code& error);

}  // namespace creavelt
