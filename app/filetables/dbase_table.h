#pragma once

#include <optional>

#include "app/filetables/byte_view.h"
#include "app/filetables/code_page.h"
#include "app/filetables/file_table.h"

namespace creavelt {

// A dBase III/IV/5/7, FoxPro or Visual FoxPro table (.dbf), read-only, with its memo file
// (.dbt or .fpt) when present.
//
// Written by hand: no maintained library for this format is packaged. The layout: a 32-byte
// header (version, record count, header size, record size, language driver), field
// descriptors of 32 bytes (48 in dBase 7) ended by 0x0D, then fixed-size records, each
// starting with its deletion flag ('*' = deleted).
class DbaseTable : public FileTable {
 public:
  DbaseTable(const QString& path, const ReadOptions& options);
  bool next(Row& row) override;

 private:
  struct Field {
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0;
    int nullBit = -1;  // Visual FoxPro: bit of the _NullFlags field, -1 when not nullable
  };
  QVariant value(const Field& f, const unsigned char* p, qint64 at) const;
  QVariant memo(const Field& f, const unsigned char* p, qint64 at) const;

  ByteView file_;
  std::optional<ByteView> memo_;
  bool foxMemo_ = false;
  int memoBlockSize_ = 512;
  std::optional<CodePage> codePage_;
  std::vector<Field> fields_;   // the visible fields (columns_), in order
  int nullFlagsOffset_ = -1;
  int nullFlagsLength_ = 0;
  int version_ = 0;
  bool visualFox_ = false;
  qint64 recordCount_ = 0;
  int headerSize_ = 0;
  int recordSize_ = 0;
  qint64 index_ = 0;
};

}  // namespace creavelt
