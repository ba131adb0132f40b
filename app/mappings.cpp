/*
 * Loads the Raccordo, Attivita and Banche tables from the Brevanta database into memory and
 * answers lookups on them. Each load reads in rowid order. The hash maps keep the first row for a
 * repeated key, and the Attivita lookups scan in that same order, so the earliest row wins in
 * every case.
 */
#include "app/mappings.h"

#include "app/brevanta.h"
#include "app/sql.h"

namespace creavelt {

RaccordoMap RaccordoMap::load(Brevanta& brevanta) {
  RaccordoMap m;
  QSqlQuery q = execSql(brevanta.db(), QStringLiteral("SELECT IVA, CONTABILE, PARTITA FROM Raccordo ORDER BY rowid"));
  while (q.next()) {
    RaccordoRow r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    // A later row with the same IVA is dropped here, which is what makes find return the first
    // one.
    if (!m.rows_.contains(r.iva)) m.rows_.insert(r.iva, r);
  }
  return m;
}

const RaccordoRow* RaccordoMap::find(const QString& key) const {
  auto it = rows_.constFind(key);
  // The pointer refers into rows_, so it is valid only while this map lives unchanged.
  return it == rows_.cend() ? nullptr : &*it;
}

AttivitaTable AttivitaTable::load(Brevanta& brevanta) {
  AttivitaTable t;
  QSqlQuery q =
      execSql(brevanta.db(), QStringLiteral("SELECT Codice, Attivita, Contabile FROM Attivita ORDER BY rowid"));
  while (q.next()) t.rows_.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
  return t;
}

const AttivitaRow* AttivitaTable::findByCodice(const QString& codice) const {
  for (const auto& r : rows_) {
    if (r.codice == codice) return &r;
  }
  return nullptr;
}

const AttivitaRow* AttivitaTable::findByAttivita(const QString& attivita) const {
  for (const auto& r : rows_) {
    if (r.attivita == attivita) return &r;
  }
  return nullptr;
}

BancheMap BancheMap::load(Brevanta& brevanta, const QString& tracciato) {
  BancheMap m;
  // Only rows of the given Tracciato are read, with the value bound rather than written into the
  // SQL text.
  QSqlQuery q = execSql(brevanta.db(),
                        QStringLiteral("SELECT Tracciato, Causale, ContoDare, ContoAvere, ContoSpese, Contropartita, "
                                       "Descrizione FROM Banche WHERE Tracciato = ? ORDER BY rowid"),
                        {tracciato});
  while (q.next()) {
    BancheRow r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
    if (!m.rows_.contains(r.causale)) m.rows_.insert(r.causale, r);
  }
  return m;
}

const BancheRow* BancheMap::find(const QString& causale) const {
  auto it = rows_.constFind(causale);
  return it == rows_.cend() ? nullptr : &*it;
}

}  // namespace creavelt
