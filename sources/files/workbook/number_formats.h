#pragma once

// Inside the workbook reader: which number formats show a date.

#include <QByteArray>

namespace creavelt {

// A format code ("dd/mm/yyyy", "[h]:mm", "#,##0.00") shows a date or a time.
bool isDateFormatCode(const QByteArray& code);
// One of the built-in formats that show a date or a time.
bool isBuiltinDateFormat(int id);

}  // namespace creavelt
