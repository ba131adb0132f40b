// An HTML table saved as .xls: the whole sheet read.
#include "fuzz/workbook_input.h"

CREAVELT_WORKBOOK_FUZZER("input.xls")
