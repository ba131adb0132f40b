/*
 * Draws the VAT summary as a one-column-block PDF on A4 pages with 10 mm margins. exportRiepilogo
 * reads the grouped data and drives ReportPainter: per group a header, its detail lines and a
 * subtotal footer, then the totals. ReportPainter works in millimetres from the top-left margin
 * with a running vertical cursor `y_`. Before each block it checks the block fits above the page
 * bottom, and otherwise starts a new page with the page header redrawn. After the writer is
 * closed, the file is checked to exist and not be empty.
 */
#include "riepilogo/riepilogo_report.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "app/brevanta.h"
#include "app/config.h"
#include "app/run_context.h"
#include "base/number.h"
#include "base/run_error.h"
#include "riepilogo/riepilogo_data.h"

namespace creavelt {
namespace {

constexpr std::string_view kMask = "###,###,##0.00";
const QColor kNavy(0, 0, 128);
const QColor kGrey(128, 128, 128);

// Offices expect the report in Segoe UI; where it is not installed, Open Sans has the same
// humanist shape and metrics close enough for a one-page table.
QFont reportFont(double points, QFont::Weight weight, bool bold = false) {
  // The static initialiser runs once per process, so the substitution is registered only once,
  // however many fonts are built.
  static const bool substituted = [] {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));
    return true;
  }();
  (void)substituted;
  QFont f(QStringLiteral("Segoe UI"));
  f.setPointSizeF(points);
  f.setWeight(bold ? QFont::Bold : weight);
  // Without shaping no ligature glyph replaces "ff" in "differita", so the text of the PDF
  // can be searched and copied as it reads.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

QFont light(double points, bool bold = false) { return reportFont(points, QFont::Light, bold); }
QFont regular(double points, bool bold = false) { return reportFont(points, QFont::Normal, bold); }

// Positions in millimetres inside the margins.
struct Columns {
  double code = 0;
  double imponibile = 70;
  double imposta = 125;
  double amountWidth = 45;
};

class ReportPainter {
 public:
  ReportPainter(QPdfWriter& writer, QString utente, QString heading)
      : writer_(writer), utente_(std::move(utente)), heading_(std::move(heading)) {
    // Dots per millimetre convert the millimetre layout to device units; at 1200 dpi that is about
    // 47.24.
    dotsPerMm_ = writer.resolution() / 25.4;
    if (!painter_.begin(&writer_)) {
      throw RunError(QStringLiteral("Impossibile creare il file FT.PDF."));
    }
    // The height of the printable area in millimetres: 297 minus 2 × 10 margin gives 277, the
    // default below. The first page header is drawn here, so even a report with no groups has one.
    bottom_ = writer_.pageLayout().paintRect(QPageLayout::Millimeter).height();
    pageHeader();
  }

  // Finishes painting, so the PDF content is complete before the writer is destroyed at the end of
  // the caller's block.
  void end() { painter_.end(); }

  void groupHeader(const QString& caption) {
    const double h = lineHeight(light(10)) + 1.5;
    // A caption alone at the foot of a page helps nobody: keep it with its first line.
    ensure(h + lineHeight(light(10)));
    y_ += 1.5;
    text(cols_.code, light(10), Qt::black, caption);
    y_ += h - 1.5;
  }

  void detail(const RiepilogoRow& row) {
    const QFont f = light(10);
    const double h = lineHeight(f);
    ensure(h);
    text(cols_.code + 4, f, Qt::black, row.iva);
    amount(cols_.imponibile, f, Qt::black, row.imponibile);
    amount(cols_.imposta, f, Qt::black, row.imposta);
    y_ += h;
  }

  void groupFooter(Money imponibile, Money imposta) {
    const QFont f = regular(12);
    const double h = lineHeight(f) + 1;
    // Reserves the 1 mm gap under the grey rule plus the subtotal line. Subtotals are therefore
    // never separated from the rule above them.
    ensure(h + 1);
    rule(kGrey, 0.2);
    y_ += 1;
    text(cols_.code, f, Qt::black, QStringLiteral("Subtotali"));
    amount(cols_.imponibile, f, Qt::black, imponibile);
    amount(cols_.imposta, f, Qt::black, imposta);
    y_ += h + 2;
  }

  void summary(Money imponibile, Money imposta) {
    const QFont caption = light(14, true);
    const QFont sums = regular(12, true);
    const double h = std::max(lineHeight(caption), lineHeight(sums));
    ensure(h + 4);
    y_ += 1;
    rule(kNavy, 0.5);
    y_ += 1;
    text(cols_.code, caption, kNavy, QStringLiteral("Totali"));
    // The sums sit on the caption's baseline.
    const double shift = QFontMetricsF(caption, &writer_).ascent() / dotsPerMm_ -
                         QFontMetricsF(sums, &writer_).ascent() / dotsPerMm_;
    y_ += shift;
    amount(cols_.imponibile, sums, kNavy, imponibile);
    amount(cols_.imposta, sums, kNavy, imposta);
    y_ += h - shift + 1;
    rule(kNavy, 0.5);
  }

 private:
  // Resets the cursor to the page top, then prints the user, title and period lines, and under
  // them the navy column heads.
  void pageHeader() {
    y_ = 0;
    line(light(20), Qt::black, utente_);
    line(light(16, true), Qt::black, QStringLiteral("Riepilogo Iva Vendite"));
    line(light(10), Qt::black, heading_);
    y_ += 4;
    const QFont f = light(10);
    text(cols_.code, f, kNavy, QStringLiteral("Codice Iva"));
    text(cols_.imponibile, f, kNavy, QStringLiteral("Imponibile"));
    text(cols_.imposta, f, kNavy, QStringLiteral("Imposta"));
    y_ += lineHeight(f) + 1;
  }

  void ensure(double height) {
    // A block that does not fit starts a new page. A block taller than a whole page is still drawn
    // there, past the bottom.
    if (y_ + height <= bottom_) return;
    writer_.newPage();
    pageHeader();
  }

  double lineHeight(const QFont& f) { return QFontMetricsF(f, &writer_).height() / dotsPerMm_; }

  void line(const QFont& f, const QColor& color, const QString& s) {
    text(0, f, color, s);
    y_ += lineHeight(f);
  }

  void text(double x, const QFont& f, const QColor& color, const QString& s) {
    painter_.setFont(f);
    painter_.setPen(color);
    // The box runs from x to the 190 mm printable width (210 minus the two margins) and is one
    // line high.
    const QRectF r(x * dotsPerMm_, y_ * dotsPerMm_, (190 - x) * dotsPerMm_, lineHeight(f) * dotsPerMm_);
    painter_.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
  }

  void amount(double x, const QFont& f, const QColor& color, Money value) {
    painter_.setFont(f);
    painter_.setPen(color);
    const QRectF r(x * dotsPerMm_, y_ * dotsPerMm_, cols_.amountWidth * dotsPerMm_, lineHeight(f) * dotsPerMm_);
    painter_.drawText(r, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, formatNumberQ(value, kMask));
  }

  void rule(const QColor& color, double widthMm) {
    QPen pen(color);
    pen.setWidthF(widthMm * dotsPerMm_);
    painter_.setPen(pen);
    // Rules span from the left margin to the right edge of the imposta column, 170 mm.
    const double right = cols_.imposta + cols_.amountWidth;
    painter_.drawLine(QPointF(0, y_ * dotsPerMm_), QPointF(right * dotsPerMm_, y_ * dotsPerMm_));
  }

  QPdfWriter& writer_;
  QPainter painter_;
  QString utente_;
  QString heading_;
  Columns cols_;
  double dotsPerMm_ = 1;
  double bottom_ = 277;
  double y_ = 0;
};

}  // namespace

void exportRiepilogo(RunContext& ctx, const std::filesystem::path& pdfPath) {
  // Font metrics and PDF painting need a QGuiApplication, so a console-only application stops here
  // with an explanation.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    throw RunError(QStringLiteral("Stampa del riepilogo FT.PDF non disponibile: manca il sistema grafico."));
  }
  const RiepilogoData data = readRiepilogo(ctx.brevanta());
  const QString fileName = QString::fromStdU16String(pdfPath.u16string());
  {
    QPdfWriter writer(fileName);
    writer.setTitle(QStringLiteral("Riepilogo Iva Vendite"));
    writer.setCreator(QStringLiteral("creavelt"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    ReportPainter report(writer, ctx.config().text(u"Utente"), ctx.periodHeading());
    for (const RiepilogoGroup& g : data.groups) {
      report.groupHeader(groupCaption(g.flag));
      for (const RiepilogoRow& row : g.rows) report.detail(row);
      report.groupFooter(g.imponibile, g.imposta);
    }
    report.summary(data.imponibile, data.imposta);
    report.end();
  }
  QFile check(fileName);
  // A missing or empty file after painting means the PDF could not be written, so the run fails
  // instead of reporting success.
  if (!check.exists() || check.size() == 0) {
    throw RunError(QStringLiteral("Impossibile scrivere il file %1.").arg(fileName));
  }
}

}  // namespace creavelt
