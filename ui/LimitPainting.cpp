/*
 * Turns a field's limits into spans of value and paints them behind a chart. LimitBands picks one
 * of two kinds: a field with words gets one span per red or yellow word, centred on the word's
 * index; a numeric field gets up to four spans from its optional red and yellow low and high
 * limits. DrawLimitBands maps each span's ends through the caller's `y`, clamps them to the plot,
 * fills them translucently and draws a dashed line at each span's limit.
 */
#include "ui/LimitPainting.h"

#include <algorithm>

#include <QPainter>

#include "core/BeaconFormat.h"
#include "ui/WindowLook.h"

std::vector<LimitBand> LimitBands(int field, const FieldLimits& limits)
{
    std::vector<LimitBand> bands;
    // Judges() false yields an empty list, so DrawLimitBands then draws nothing.
    if (!limits.Judges())
        return bands;
    // `field` indexes FIELDS directly with no bounds check, so it must lie within the field count.
    const auto words = BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words;
    if (!words.empty()) {
        for (std::size_t index = 0; index < words.size(); ++index) {
            const QString word = QString::fromLatin1(words[index].data(), static_cast<qsizetype>(words[index].size()));
            // A word is plotted at its index, so its span is the index give or take a half: the
            // word at index 2 covers 1.5 to 2.5.
            const double value = static_cast<double>(index);
            // Red is tested first, so a word listed both as red and as yellow gets only a red
            // span.
            if (limits.redWords.contains(word))
                bands.push_back({value - 0.5, value + 0.5, Severity::Red, std::nullopt});
            else if (limits.yellowWords.contains(word))
                bands.push_back({value - 0.5, value + 0.5, Severity::Yellow, std::nullopt});
        }
        // A field with words returns here; its number limits are not looked at.
        return bands;
    }
    // Each low limit's band reaches down to the next lower limit (or without end); each high
    // one's up to the next higher one.
    if (limits.redLow)
        bands.push_back({std::nullopt, limits.redLow, Severity::Red, limits.redLow});
    if (limits.yellowLow)
        bands.push_back({limits.redLow, limits.yellowLow, Severity::Yellow, limits.yellowLow});
    if (limits.yellowHigh)
        bands.push_back({limits.yellowHigh, limits.redHigh, Severity::Yellow, limits.yellowHigh});
    if (limits.redHigh)
        bands.push_back({limits.redHigh, std::nullopt, Severity::Red, limits.redHigh});
    return bands;
}

void DrawLimitBands(QPainter& painter, const QRectF& plot, const std::function<qreal(double value)>& y,
                    const std::vector<LimitBand>& bands)
{
    if (bands.empty())
        return;
    // save and restore keep this clip and pen from leaking into the caller's later drawing.
    painter.save();
    painter.setClipRect(plot);
    for (const LimitBand& band : bands) {
        QColor colour = band.severity == Severity::Red ? WindowLook::AlarmRed : WindowLook::AlarmYellow;
        // The low value's height is the band's bottom edge; an open low end runs to the plot's
        // bottom, and a value off the plot is clamped to its edge.
        const qreal bottom = band.low ? std::clamp(y(*band.low), plot.top(), plot.bottom()) : plot.bottom();
        const qreal top = band.high ? std::clamp(y(*band.high), plot.top(), plot.bottom()) : plot.top();
        // A weak alpha keeps the data drawn over the bands readable; the limit line below is drawn
        // fully opaque.
        colour.setAlpha(56);
        painter.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top), colour);
        if (!band.limit)
            continue;
        const qreal at = y(*band.limit);
        // A limit outside the plot gets no line, while its band may still show the clamped part.
        if (at < plot.top() || at > plot.bottom())
            continue;
        colour.setAlpha(255);
        painter.setPen(QPen(colour.darker(130), 1.5, Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
    }
    painter.restore();
}
