#pragma once

#include <optional>
#include <set>

#include "app/filetables/byte_view.h"
#include "app/filetables/code_page.h"
#include "app/filetables/file_table.h"

namespace creavelt {

// A Paradox 3 to 7 data table (.db), read-only, with its memo file (.mb) when present.
//
// Written by hand: no maintained library reads Paradox files. The layout: a header of
// `headerSize` bytes (record size, block size, record count, first data block, field
// count, version, code page, then the field types and sizes, the table name and the
// field names), then data blocks of 1-32 KB. Each block starts with the numbers of the
// next and previous blocks and the offset of its last record; blocks are read in chain
// order from the first block. Numbers are big-endian with the sign bit flipped.
class ParadoxTable : public FileTable {
 public:
  ParadoxTable(const QString& path, const ReadOptions& options);
  bool next(Row& row) override;

 private:
  struct Field {
    std::uint8_t type = 0;
    int size = 0;
    int offset = 0;
  };
  bool loadBlock();
  QVariant value(const Field& f, const unsigned char* p) const;
  QVariant blob(const Field& f, const unsigned char* p) const;

  ByteView file_;
  std::optional<ByteView> memo_;
  std::optional<CodePage> codePage_;
  std::vector<Field> fields_;
  int recordSize_ = 0;
  int headerSize_ = 0;
  int blockSize_ = 0;
  int blockCount_ = 0;
  // The block being read and the chain walk.
  int nextBlock_ = 0;
  qint64 blockOffset_ = 0;
  int recordsInBlock_ = 0;
  int recordIndex_ = 0;
  std::set<int> visited_;
};

}  // namespace creavelt
