// An XML Spreadsheet 2003 file saved as .xls: the whole workbook read.
#include "fuzz/workbook_input.h"

CREAVELT_WORKBOOK_FUZZER("input.xls")
