#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace creavelt {

// Output files are Windows-1252. A character the code page lacks becomes "?", one byte,
// so every character of the text is exactly one byte of the output.
std::string toCp1252(QStringView text);
QString fromCp1252(std::string_view bytes);

// Formatta(text, width): the first `width` characters of the text, padded on the right with
// blanks to `width`. The padding rule of every fixed-width text field.
QString Formatta(const QString& text, int width);

// Text(n) over encoded bytes: the CP1252 form of the text cut or blank-padded to n bytes.
std::string fixedText(QStringView text, int width);

// Trims blanks and the non-breaking space (U+00A0) at both ends.
QString trimmedAll(const QString& text);

}  // namespace creavelt
