#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>

namespace creavelt {

class Brevanta;

// Snapshots of the mapping tables, read once at the start of a run. Keys match exactly, as
// the settings store them (values are not trimmed or case-folded).

struct RaccordoRow {
  QString iva;
  QString contabile;
  QString partita;
};

class RaccordoMap {
 public:
  static RaccordoMap load(Brevanta& brevanta);
  // The first row whose IVA equals the key.
  const RaccordoRow* find(const QString& key) const;

 private:
  QHash<QString, RaccordoRow> rows_;
};

struct AttivitaRow {
  QString codice;
  QString attivita;
  QString contabile;
};

class AttivitaTable {
 public:
  static AttivitaTable load(Brevanta& brevanta);
  const AttivitaRow* findByCodice(const QString& codice) const;
  const AttivitaRow* findByAttivita(const QString& attivita) const;
  const std::vector<AttivitaRow>& rows() const { return rows_; }

 private:
  std::vector<AttivitaRow> rows_;
};

struct BancheRow {
  QString tracciato;
  QString causale;
  QString contoDare;
  QString contoAvere;
  QString contoSpese;
  QString contropartita;
  QString descrizione;
};

// The Banche rows of one bank export (Tracciato equal to the key, case-sensitive).
class BancheMap {
 public:
  static BancheMap load(Brevanta& brevanta, const QString& tracciato);
  const BancheRow* find(const QString& causale) const;
  int size() const { return static_cast<int>(rows_.size()); }

 private:
  QHash<QString, BancheRow> rows_;
};

}  // namespace creavelt
