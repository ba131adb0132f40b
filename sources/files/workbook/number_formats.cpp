/*
 * Decides whether a cell's number format shows a date or a time, either from its format code or
 * from a built-in format number. The code test scans only the first section, skipping quoted text
 * and the character after a backslash, underscore or asterisk, so letters there never count.
 */
#include "sources/files/workbook/number_formats.h"

namespace creavelt {

bool isDateFormatCode(const QByteArray& code) {
  bool quoted = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is literal (or a fill/space width)
    } else if (c == '[') {
      const qsizetype end = code.indexOf(']', i);
      if (end < 0) return false;
      const QByteArray inner = code.mid(i + 1, end - i - 1).toLower();
      // A bracket holding only h, m or s in any case (as in "[h]:mm") marks elapsed time; any
      // other bracket is skipped whole, and an unclosed bracket ends the test as not a date.
      if (inner == "h" || inner == "hh" || inner == "m" || inner == "mm" || inner == "s" || inner == "ss") return true;
      i = end;
    } else if (c == ';') {
      break;  // the positive section decides
    } else {
      switch (c) {
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y': case 'h': case 'H': case 's': case 'S':
          return true;
        default:
          break;
      }
    }
  }
  return false;
}

bool isBuiltinDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

}  // namespace creavelt
