// "SAN CATALDO TXT": a CBI statement as text. Only movement records (type "62") count;
// the line number of the file names a line in messages.

#include <memory>

#include "app/run_context.h"
#include "bank/converters.h"
#include "bank/statement.h"
#include "bank/text_lines.h"

namespace creavelt {

namespace {

// ddmmyy -> dd/mm/20yy
QString cbiDate(const QString& digits) {
  return digits.left(2) + u'/' + digits.mid(2, 2) + QStringLiteral("/20") + digits.mid(4, 2);
}

}  // namespace

void SanCataldoTXT(RunContext& ctx, const QString& file) {
  StatementRules rules;
  rules.key = QStringLiteral("SAN CATALDO TXT");
  rules.errorForm = DateErrorForm::RowAndDate;  // with the line number of the file
  rules.derived = DerivedDate::FromDescription;
  convertStatement(ctx, rules, [&] {
    const QStringList text = readTextLines(file);
    std::vector<StatementLine> lines;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QString& l = text[i];
      if (l.mid(1, 2) != u"62") continue;
      StatementLine line;
      line.number = static_cast<int>(i) + 1;
      line.valueDate = cbiDate(l.mid(13, 6));
      line.date = cbiDate(l.mid(19, 6));
      line.amount = l.mid(26, 15).trimmed();
      if (l.mid(25, 1) == u"D") line.amount.prepend(u'-');
      line.causal = l.mid(41, 2).trimmed();
      line.description = l.mid(86, 30);
      lines.push_back(std::move(line));
    }
    auto all = std::make_shared<std::vector<StatementLine>>(std::move(lines));
    return Statement{static_cast<int>(all->size()), [all](int index) { return (*all)[static_cast<std::size_t>(index)]; }};
  });
}

}  // namespace creavelt
