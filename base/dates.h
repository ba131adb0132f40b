#pragma once

#include <optional>

#include <QDate>
#include <QString>

namespace creavelt {

// Dates as the Italian short date format writes them: dd/mm/yyyy.
QString formatDate(const QDate& date);           // "05/03/2015"
QString formatDateDigits(const QDate& date);     // "05032015"

// Reads a date in day/month/year order as the old runtime's StrToDate did: "/" (or "-",
// ".") between the parts, day and month of one or two digits, a year of four digits or of
// two (00-49 read as 20xx, 50-99 as 19xx). Blanks around it are allowed. Nothing when the
// text is not a real date.
std::optional<QDate> parseDate(QStringView text);

// The first and the last day of a month.
QDate firstOfMonth(int year, int month);
QDate lastOfMonth(int year, int month);

}  // namespace creavelt
