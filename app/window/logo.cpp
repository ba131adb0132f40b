/*
 * Paints the program's pictures at run time onto transparent pixmaps: a logo and a gear icon. The
 * logo is a square badge, as wide as the height, holding ledger lines and a tick, with two lines
 * of text beside it. Every coordinate scales with the given height or size, so the same code
 * serves any pixel size.
 */
#include "app/window/logo.h"

#include <cmath>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace creavelt {

QPixmap drawLogo(int width, int height) {
  QPixmap pix(width, height);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // A navy badge with a stack of ledger lines and a tick: documents turned into entries.
  const QRectF badge(0.5, 0.5, height - 1.0, height - 1.0);
  QLinearGradient fill(badge.topLeft(), badge.bottomRight());
  fill.setColorAt(0, QColor(0x1f, 0x3f, 0x8f));
  fill.setColorAt(1, QColor(0x0a, 0x1a, 0x4a));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(badge, 5, 5);

  p.setPen(QPen(QColor(0xc8, 0xd6, 0xf5), 1.6, Qt::SolidLine, Qt::RoundCap));
  // At the default height of 30 the lines start 6 px into the badge and lie 8.4, 13.2 and 18 px
  // below its top; the last one is 8.4 px long instead of 13.5.
  const double left = badge.left() + height * 0.2;
  for (int i = 0; i < 3; ++i) {
    const double y = badge.top() + height * (0.28 + 0.16 * i);
    p.drawLine(QPointF(left, y), QPointF(left + height * (i == 2 ? 0.28 : 0.45), y));
  }
  QPainterPath tick;
  // The tick's points as fractions of the height: it goes down from (0.50, 0.66) to (0.62, 0.78),
  // then up to (0.84, 0.46).
  tick.moveTo(badge.left() + height * 0.50, badge.top() + height * 0.66);
  tick.lineTo(badge.left() + height * 0.62, badge.top() + height * 0.78);
  tick.lineTo(badge.left() + height * 0.84, badge.top() + height * 0.46);
  p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);

  // The name beside it.
  QFont name(QStringLiteral("Segoe UI"));
  // At height 30 the name is 15 px tall; its box starts 5 px right of the badge and ends at 20.4
  // px, and the name sits on that bottom edge.
  name.setPixelSize(static_cast<int>(height * 0.5));
  name.setBold(true);
  p.setFont(name);
  p.setPen(QColor(0x10, 0x25, 0x6a));
  const QRectF textBox(height + 5.0, 0, width - height - 5.0, height * 0.68);
  p.drawText(textBox, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("creavelt"));
  QFont sub(QStringLiteral("Segoe UI"));
  // The second line is never smaller than 7 px; at height 30 it is 8 px (30 × 0.27 = 8.1,
  // truncated).
  sub.setPixelSize(std::max(7, static_cast<int>(height * 0.27)));
  p.setFont(sub);
  p.setPen(QColor(0x5a, 0x6a, 0x8a));
  p.drawText(QRectF(height + 5.0, height * 0.66, width - height - 5.0, height * 0.34),
             Qt::AlignLeft | Qt::AlignTop, QStringLiteral("file VELT"));
  return pix;
}

QPixmap drawSettingsIcon(int size) {
  QPixmap pix(size, size);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(size / 2.0, size / 2.0);
  const double outer = size / 2.0 - 0.5;
  const double inner = outer * 0.68;
  // Eight teeth around a ring.
  QPainterPath gear;
  // Sixteen steps of π/8 alternate between the outer and the inner radius, which makes 8 teeth;
  // each step is a chord at one radius, joined to the next step by a radial edge.
  for (int i = 0; i < 16; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    // Step i spans (i − 0.5)π/8 to (i + 0.5)π/8, so step 0, a tooth, is centred on the positive x
    // axis.
    const double a0 = (i - 0.5) * M_PI / 8.0;
    const double a1 = (i + 0.5) * M_PI / 8.0;
    const QPointF p0 = centre + QPointF(r * std::cos(a0), r * std::sin(a0));
    const QPointF p1 = centre + QPointF(r * std::cos(a1), r * std::sin(a1));
    if (i == 0) gear.moveTo(p0); else gear.lineTo(p0);
    gear.lineTo(p1);
  }
  gear.closeSubpath();
  QPainterPath hole;
  // The hole's radius is 30% of the outer radius; subtracting it from the gear leaves a ring.
  hole.addEllipse(centre, outer * 0.3, outer * 0.3);
  p.fillPath(gear.subtracted(hole), QColor(0x44, 0x4c, 0x5c));
  return pix;
}

}  // namespace creavelt
