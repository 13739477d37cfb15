/*
 * Draws the program's pictures with QPainter at run time. The icon gets one pixmap per size in
 * APP_ICON_SIZES, each a rounded sky with a satellite, plus finer lines and stars from set sizes
 * up; the about picture adds more stars and the Earth's rim. The satellite is drawn in its own
 * 100-unit coordinates, scaled to the span asked for, so one drawing serves every size.
 */
#include "ui/Artwork.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace {

const QColor SkyTop(8, 20, 52);
const QColor SkyBottom(24, 48, 104);
const QColor PanelFrame(196, 204, 216);
const QColor CellLight(58, 112, 208);
const QColor CellDark(22, 52, 132);
const QColor FoilLight(236, 194, 92);
const QColor FoilDark(150, 104, 30);
const QColor Metal(224, 228, 236);

// Below this size in pixels cell lines and stars would only blur the picture.
constexpr int DETAIL_SIZE = 32;

void drawSky(QPainter& painter, const QRectF& area, qreal cornerRadius)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, SkyTop);
    sky.setColorAt(1, SkyBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sky);
    painter.drawRoundedRect(area, cornerRadius, cornerRadius);
}

// The same seed gives the same sky every time.
void drawStars(QPainter& painter, const QRectF& area, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF place(area.left() + random.bounded(area.width()), area.top() + random.bounded(area.height()));
        // The radius grows with the area's width: at 195 pixels wide it reaches up to 0.95, and in
        // a 64-pixel icon's 51.2-pixel inset area up to about 0.51.
        const qreal radius = 0.35 + random.bounded(0.6) * area.width() / 195;
        // Alpha runs from 90 to 255.
        painter.setBrush(QColor(255, 255, 255, 90 + random.bounded(166)));
        painter.drawEllipse(place, radius, radius);
    }
}

void drawPanel(QPainter& painter, qreal left, bool detailed, qreal hairline)
{
    // The panel is 30 by 18 units, centred on the x axis; lefts of -48 and 18 place the two panels
    // at the ends of the boom, which runs from -18 to 18.
    const QRectF panel(left, -9, 30, 18);
    QLinearGradient cells(panel.topLeft(), panel.bottomRight());
    cells.setColorAt(0, CellLight);
    cells.setColorAt(1, CellDark);
    painter.setBrush(cells);
    painter.setPen(QPen(PanelFrame, std::max(1.2, hairline)));
    painter.drawRect(panel);
    if (!detailed)
        return;
    painter.setPen(QPen(PanelFrame, std::max(0.5, hairline)));
    // Two upright lines and one line across split the panel into three by two cells.
    for (int column = 1; column < 3; ++column)
        painter.drawLine(QLineF(left + 10 * column, -9, left + 10 * column, 9));
    painter.drawLine(QLineF(left, 0, left + 30, 0));
}

// The satellite in a 100-unit square around the centre, tilted a little.
void drawSatellite(QPainter& painter, QPointF centre, qreal span, bool detailed)
{
    const qreal scale = span / 100;
    // For the 16-pixel icon the scale is 0.1408, so a pixel is about 7.1 units; each std::max
    // below keeps pens at least one pixel wide.
    const qreal hairline = 1 / scale;  // one pixel, in the satellite's own units
    painter.save();
    painter.translate(centre);
    painter.rotate(-18);
    painter.scale(scale, scale);

    painter.setPen(QPen(Metal, std::max(2.5, hairline), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QLineF(-18, 0, 18, 0));
    painter.drawLine(QLineF(0, -11, 0, -34));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Metal);
    painter.drawEllipse(QPointF(0, -36), 3.5, 3.5);

    drawPanel(painter, -48, detailed, hairline);
    drawPanel(painter, 18, detailed, hairline);

    const QRectF body(-11, -11, 22, 22);
    QLinearGradient foil(body.topLeft(), body.bottomRight());
    foil.setColorAt(0, FoilLight);
    foil.setColorAt(1, FoilDark);
    painter.setBrush(foil);
    painter.setPen(QPen(FoilDark.darker(140), std::max(1.0, hairline)));
    painter.drawRoundedRect(body, 2.5, 2.5);
    if (detailed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 30, 40));
        painter.drawEllipse(QPointF(0, 4), 4, 4);
    }
    painter.restore();
}

QPixmap iconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, size, size);
    drawSky(painter, area, size * 0.18);
    // Stars appear from 64 pixels up, and cell lines and the body's dark disc from 32 up; the 16
    // and 24 pixel icons get neither.
    if (size >= 2 * DETAIL_SIZE)
        drawStars(painter, area.adjusted(size * 0.1, size * 0.1, -size * 0.1, -size * 0.1), 12, 7);
    // The satellite spans 88% of the icon, with its centre 6% of the size below the middle: for 48
    // pixels, a span of 42.24 at (24, 26.88).
    drawSatellite(painter, area.center() + QPointF(0, size * 0.06), size * 0.88, size >= DETAIL_SIZE);
    return pixmap;
}

void drawEarthRim(QPainter& painter, const QRectF& area)
{
    // For the 195 by 179 picture, the Earth's centre lies near (68, 456) with a radius of about
    // 322, so only its top arc shows, from y of about 134 down.
    const QPointF centre(area.center().x() - area.width() * 0.15, area.bottom() + area.height() * 1.55);
    const qreal radius = area.height() * 1.8;
    QRadialGradient glow(centre, radius * 1.06);
    // The glow starts at the land's edge, about 0.943 of its own radius, and fades out 6% beyond
    // it.
    glow.setColorAt(radius / (radius * 1.06), QColor(110, 170, 255, 150));
    glow.setColorAt(1, QColor(110, 170, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius * 1.06, radius * 1.06);

    QRadialGradient land(centre + QPointF(0, -radius * 0.5), radius * 1.2);
    land.setColorAt(0, QColor(18, 60, 120));
    land.setColorAt(0.8, QColor(36, 104, 170));
    land.setColorAt(1, QColor(150, 200, 240));
    painter.setBrush(land);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (const int size : APP_ICON_SIZES)
        icon.addPixmap(iconPixmap(size));
    return icon;
}

QPixmap AboutPicture()
{
    // The pixmap is not filled first; the square-cornered sky covers all of it.
    QPixmap pixmap(195, 179);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(pixmap.rect());
    drawSky(painter, area, 0);
    drawStars(painter, area, 60, 2022);
    drawEarthRim(painter, area);
    drawSatellite(painter, QPointF(area.center().x() + 4, area.height() * 0.4), 150, true);
    return pixmap;
}
