#pragma once

#include <QString>

namespace creavelt {

// The first date found in a free-text description, as dd/mm/yyyy. A text of 8 characters
// or fewer gives ""; a text without any date gives "nodate". Callers take any result that
// is not 10 characters long as "no date".
//
// Each 10-character window is tried from the left: a window whose 7th-8th characters are
// not "20" is read as dd/mm/yy and widened to dd/mm/20yy; one with "20" there followed by
// a blank (a short year 20) becomes dd/mm/2020; "-" and "." count as "/".
QString EstraiData(const QString& text);

// A dd/mm/yyyy text naming a real date, exactly as INPA needs it.
bool isInpaDate(const QString& text);

}  // namespace creavelt
