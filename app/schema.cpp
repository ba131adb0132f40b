/*
 * Describes the fixed layout of Brevanta's tables and looks tables and fields up by name. The
 * table list is a function-local static built once, on first use. The pointers that brevantaTable
 * and TableDef::field return therefore stay valid for the rest of the program.
 */
#include "app/schema.h"

namespace creavelt {

QStringList TableDef::fieldNames() const {
  QStringList out;
  for (const auto& f : fields) out << f.name;
  return out;
}

const FieldDef* TableDef::field(QStringView n) const {
  for (const auto& f : fields) {
    // Names compare without regard to case, and the first matching field in declaration order is
    // returned.
    if (f.name.compare(n, Qt::CaseInsensitive) == 0) return &f;
  }
  return nullptr;
}

const std::vector<TableDef>& brevantaTables() {
  using T = FieldType;
  // Only the first four tables set userEditable. The others keep the default false, which keeps
  // them out of CSV export and import.
  static const std::vector<TableDef> tables = {
      {"Raccordo", {{"IVA", T::Text}, {"CONTABILE", T::Text}, {"PARTITA", T::Text}}, true},
      {"Attivita", {{"Codice", T::Text}, {"Attivita", T::Text}, {"Contabile", T::Text}}, true},
      {"Banche",
       {{"Tracciato", T::Text},
        {"Causale", T::Text},
        {"ContoDare", T::Text},
        {"ContoAvere", T::Text},
        {"ContoSpese", T::Text},
        {"Contropartita", T::Text},
        {"Descrizione", T::Text}},
       true},
      {"Alias", {{"Nome", T::Text}, {"Tipo", T::Text}, {"Percorso", T::Text}, {"Utente", T::Text}}, true},
      {"Iva", {{"Iva", T::Text}, {"Imponibile", T::Money}, {"Imposta", T::Money}}},
      {"Riepilogo", {{"Iva", T::Text}, {"Flag", T::Text}, {"Imponibile", T::Money}, {"Imposta", T::Money}}},
      {"TmpFat",
       {{"Rif", T::Integer},       {"FileXML", T::Text},     {"NumFat", T::Text},     {"DataFat", T::Date},
        {"TipoDoc", T::Text},      {"Cessionario", T::Text}, {"CodFisc", T::Text},    {"PIvaCf", T::Text},
        {"Cliente", T::Text},      {"Indirizzo", T::Text},   {"Cap", T::Text},        {"Citta", T::Text},
        {"Prov", T::Text},         {"Totale", T::Money},     {"Ritenuta", T::Money},  {"Esigibilita", T::Text},
        {"Duplicata", T::Text},    {"Imponibile", T::Money}, {"Imposta", T::Money}}},
      {"TmpIva",
       {{"Rif", T::Integer},
        {"CIva", T::Text},
        {"Iva", T::Integer},
        {"Importo", T::Money},
        {"Totale", T::Money},
        {"Flag", T::Text}}},
  };
  return tables;
}

const TableDef* brevantaTable(QStringView name) {
  for (const auto& t : brevantaTables()) {
    // Linear scan in creation order; an unknown name gives nullptr.
    if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
  }
  return nullptr;
}

}  // namespace creavelt
