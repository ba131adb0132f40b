#pragma once

#include <filesystem>
#include <vector>

#include <QString>

namespace creavelt {

// The line a successful run shows before its final status: the files it wrote, each
// journal or entries file with how many documents or movements it holds, in the order
// journal, entries, summary, log. "FT.DAT: 42 documenti, FT.PDF". Empty when nothing was
// written.
QString writtenSummary(const std::filesystem::path& folder, const std::vector<QString>& names);

}  // namespace creavelt
