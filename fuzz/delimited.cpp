// Delimited text (CSV, tab or semicolon separated): the whole sheet read.
#include "fuzz/workbook_input.h"

CREAVELT_WORKBOOK_FUZZER("input.csv")
