#pragma once

// Records read back through the readers give the values they were written from: the
// writers' own test tables check their bytes, and these checks hold the readers to them.

#include <string>

#include <QString>

#include "journal/journal_document.h"

namespace creavelt::test {

void expectDocumentReadsBack(const std::string& record, const JournalDocument& doc, const QString& withholdingCode);
void expectCustomerReadsBack(const std::string& record, const CustomerData& customer);
void expectCounterReadsBack(const std::string& record, const JournalDocument& doc);
void expectFattcogeReadsBack(const std::string& record, const JournalDocument& doc);

}  // namespace creavelt::test
