#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "base/money.h"
#include "base/run_error.h"

namespace creavelt {

// The text export of another invoicing program.
//
// Exporting programs write either UTF-8 (with or without a BOM) or the Windows code page;
// the bytes decide: a UTF-8 BOM, or valid UTF-8 that holds non-ASCII characters, is UTF-8,
// anything else is CP1252. Lines end in CR LF or LF; a final line end adds no empty line.
//
// The source keeps the file's bytes and decodes a line when it is read: an export costs about
// its own size in memory, where its text split into strings would cost several times that (a
// file of short lines most of all). A line longer than kMaxLineBytes is no record of any
// export and stops the run naming it.
class TextSource {
 public:
  static constexpr qsizetype kMaxLineBytes = 1 << 20;

  // Reads the file. A missing or unreadable file is a RunError naming it.
  static TextSource open(const QString& path);
  static TextSource fromBytes(const QString& path, const QByteArray& bytes);

  const QString& path() const { return path_; }
  QString fileName() const;
  int lineCount() const { return lineCount_; }
  // Whether some line satisfies `test`, read in order up to the first that does.
  bool anyLine(const std::function<bool(const QString&)>& test) const;
  // The line whose first byte is at `offset` (a LineReader's offset()), read again out of order.
  QString lineAt(qsizetype offset) const;

 private:
  friend class LineReader;
  // The end of the line that starts at `from`: its LF, or the end of the bytes.
  qsizetype endOfLine(qsizetype from, int index) const;
  QString decode(qsizetype from, qsizetype to) const;

  QString path_;
  QByteArray bytes_;
  qsizetype start_ = 0;  // past a BOM
  bool utf8_ = false;
  int lineCount_ = 0;
};

// The lines of a source in order, each decoded when it is reached:
//   for (LineReader r(source); r.next();) use(r.index(), r.text());
class LineReader {
 public:
  explicit LineReader(const TextSource& source) : source_(source), next_(source.start_) {}
  bool next();
  // From 0; messages number lines from 1.
  int index() const { return index_; }
  const QString& text() const { return text_; }
  // Where the line starts, for TextSource::lineAt.
  qsizetype offset() const { return offset_; }

 private:
  const TextSource& source_;
  qsizetype next_;
  qsizetype offset_ = 0;
  int index_ = -1;
  QString text_;
};


// Where a value was read: the file, the line (from 1) and the field, so that an error
// tells the user exactly what to fix in the export.
struct SourcePlace {
  QString file;
  int line = 0;
  QString field;
};

// "File X, riga N, campo F: <problem>"
RunError sourceError(const SourcePlace& where, const QString& problem);

// The characters at 1-based positions from..to of a fixed-position record. A record that
// ends before `to` is an error naming the field.
QString positions(const QString& record, int from, int to, const SourcePlace& where);

// One fixed-position record of a source, read by 1-based positions; every error names the
// file, the line and the field.
class FixedRecord {
 public:
  // `index` from 0, as LineReader counts.
  FixedRecord(const QString& text, const QString& file, int index) : text_(text), file_(file), line_(index + 1) {}
  explicit FixedRecord(const TextSource& source, const LineReader& reader)
      : FixedRecord(reader.text(), source.fileName(), reader.index()) {}
  SourcePlace place(const QString& field) const { return {file_, line_, field}; }
  QString at(int from, int to, const QString& field) const { return positions(text_, from, to, place(field)); }
  // A whole number of cents.
  Money cents(int from, int to, const QString& field) const;
  // An amount with "." decimals (see amountDot).
  Money amount(int from, int to, const QString& field) const;
  std::int64_t whole(int from, int to, const QString& field) const;
  int line() const { return line_; }

 private:
  QString text_;
  QString file_;
  int line_;
};

// Converters of source text. Each throws the conversion error naming the place.
//
// An amount written with "." before the decimals (the exports' style; "," is read the same
// way), blanks around it, a sign in front or a trailing "-" for negative values.
Money amountDot(QString text, const SourcePlace& where);
// An amount written the Italian way ("1.234,56": "." groups thousands).
Money amountItalian(const QString& text, const SourcePlace& where);
// A whole number (blanks around it and a sign allowed).
std::int64_t wholeNumber(const QString& text, const SourcePlace& where);
// A day/month/year date ("/", "-" or "." between the parts).
QDate dayMonthYear(const QString& text, const SourcePlace& where);
// An ISO date yyyy-mm-dd.
QDate isoDate(const QString& text, const SourcePlace& where);

// The five predefined XML entities and numeric character references replaced by their
// characters (exports that are read as lines still escape "&", "<" and quotes).
QString decodeXmlEntities(const QString& text);

// Exports written as one XML element per line, read as text lines.
// Whether the line (blanks around it ignored) opens element `tag`: "<Tag>", "<Tag ...>" or "<Tag/>".
bool opensElement(QStringView line, QStringView tag);
// The value of a one-line element "<Tag attr="...">value</Tag>": the text between the first ">"
// and the last "</", entities decoded; the text after the first ">" when there is no closing tag.
QString lineElementValue(QStringView line);

}  // namespace creavelt
