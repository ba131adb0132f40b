/*
 * Loads the Riepilogo table into VAT groups for the summary report. The query sorts by flag and
 * then by VAT code, and each run of rows with the same flag becomes one group. Each row is added
 * to its group's subtotals and to the run's totals in the same pass. groupCaption turns a group's
 * flag into the heading the report prints above it.
 */
#include "riepilogo/riepilogo_data.h"

#include <QSqlQuery>

#include "app/brevanta.h"
#include "app/sql.h"

namespace creavelt {

// The comparison is exact, so only "S" and "D" get their own captions; an empty flag or "s" reads
// as immediate liability.
QString groupCaption(const QString& flag) {
  if (flag == u"S") return QStringLiteral("Iva con scissione di pagamento");
  if (flag == u"D") return QStringLiteral("Iva ad esigibilità differita");
  return QStringLiteral("Iva ad esigibilità immediata");
}

RiepilogoData readRiepilogo(Brevanta& brevanta) {
  RiepilogoData data;
  // COALESCE makes a null flag an empty string, which sorts first and forms one group, and turns
  // null amounts into zero raw units.
  QSqlQuery q = execSql(brevanta.db(), QStringLiteral("SELECT COALESCE(Flag, ''), COALESCE(Iva, ''), "
                                                      "COALESCE(Imponibile, 0), COALESCE(Imposta, 0) "
                                                      "FROM Riepilogo ORDER BY COALESCE(Flag, ''), Iva"));
  while (q.next()) {
    const QString flag = q.value(0).toString();
    RiepilogoRow row{q.value(1).toString(), Money::fromRaw(q.value(2).toLongLong()),
                     Money::fromRaw(q.value(3).toLongLong())};
    // A group opens whenever the flag differs from the previous row's. The ORDER BY therefore
    // yields one group per flag. Flags D, D, S give a D group of two rows and an S group of one.
    if (data.groups.empty() || data.groups.back().flag != flag) data.groups.push_back(RiepilogoGroup{flag, {}, {}, {}});
    RiepilogoGroup& g = data.groups.back();
    g.imponibile += row.imponibile;
    g.imposta += row.imposta;
    data.imponibile += row.imponibile;
    data.imposta += row.imposta;
    g.rows.push_back(std::move(row));
  }
  return data;
}

}  // namespace creavelt
