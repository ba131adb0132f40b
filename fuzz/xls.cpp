// A BIFF .xls workbook (compound file, BIFF records): the whole workbook read.
#include "fuzz/workbook_input.h"

CREAVELT_WORKBOOK_FUZZER("input.xls")
