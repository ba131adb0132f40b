#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QVariant>

namespace creavelt::test {

// A Paradox 7 table written for a test: alpha ('A', size n), logical ('L'), number ('N')
// and short ('S') fields, one data block. Null values are written blank.
struct PxField {
  std::string name;
  char type;
  int size = 0;  // alpha only
};
void writeParadox(const QString& path, const std::vector<PxField>& fields, const std::vector<QVariantList>& rows);

}  // namespace creavelt::test
