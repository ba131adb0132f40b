#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace creavelt {

class Brevanta;

// RFC 4180 CSV: fields separated by ",", quoted with '"' when they hold a comma, a quote or
// a line break, a doubled quote inside quotes; CR LF or LF between records.
using CsvRows = std::vector<QStringList>;
// Throws RunError naming the line of a malformed record (an unterminated quote, text after a
// closing quote).
CsvRows parseCsv(const QString& text);
QString writeCsv(const CsvRows& rows);

// The user-editable settings tables (Raccordo, Attivita, Banche, Alias) as CSV: UTF-8, a
// header row of field names.
QByteArray exportTable(Brevanta& brevanta, const QString& table);

// Replaces (or with `append`, adds to) the table's rows with the file's. The header row
// must name fields of the table (any order, case-insensitive; missing fields are empty).
// The whole file is checked before anything changes; returns the number of rows taken.
int importTable(Brevanta& brevanta, const QString& table, const QByteArray& csvUtf8, bool append);

}  // namespace creavelt
