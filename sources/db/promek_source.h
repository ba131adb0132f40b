#pragma once

#include <memory>

#include <QSqlDatabase>
#include <QString>

#include "sources/db/source_access.h"

namespace creavelt {

class RunContext;
class SalesRun;

// The table preventivo under the alias Promek, shared by "ProMEK" (FT.DAT) and
// "ProMEK_TS" (FATTCOGE.TXT): one row per document with three VAT slots, each with an
// "E" twin, amounts in cents.

// Connects the alias Promek with the table preventivo.
QSqlDatabase connectPromek(RunContext& ctx);

// The invoices (tipo 'F') of the selected period, ordered by date and number. In number
// mode the dates are those of the number mode's year.
std::unique_ptr<SourceQuery> promekDocuments(RunContext& ctx, const QSqlDatabase& db);

// Stages the lines of the current document: for slot 1 to 3, the "E" amounts and then the
// plain ones, each when its taxable is not 0, divided by 100, under the Raccordo code of
// the slot's rate text (no fallback).
void stagePromekSlots(SalesRun& run, SourceQuery& docs, const QString& documentRef);

}  // namespace creavelt
