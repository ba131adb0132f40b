#pragma once

#include <filesystem>

namespace creavelt {

class RunContext;

// Prints the run summary (the table Riepilogo of Brevanta, by Flag then Iva) as the PDF
// report FT.PDF at `pdfPath`: A4 portrait, the page header on every page, one group per
// VAT liability class with its subtotals, and the run's totals. Throws RunError when the
// file cannot be written.
void exportRiepilogo(RunContext& ctx, const std::filesystem::path& pdfPath);

}  // namespace creavelt
