// An .xlsx archive as it comes: the package, its relationships and parts.
#include "fuzz/workbook_input.h"

CREAVELT_WORKBOOK_FUZZER("input.xlsx")
