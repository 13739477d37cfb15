/*
 * Reduces a window picture to an 8-bit palette and saves it as a PNG through SaveWhole.
 * IndexedColourImage counts every colour, takes the 256 most frequent as the palette, and matches
 * each distinct colour once to its nearest entry. It then writes the indices pixel by pixel.
 * SavePictureAsPng encodes into memory first, so a failed encoding never touches the file.
 */
#include "export/Snapshot.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <QBuffer>
#include <QHash>

namespace {

constexpr int kPaletteSize = 256;

// Squared RGB distance with alpha ignored; at most 3 × 255² = 195075, well inside int.
int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

int nearest(const QList<QRgb>& palette, QRgb colour)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    // Stops at an exact match (distance 0); on a tie the earlier, more frequent entry wins because
    // only a strictly smaller distance replaces it.
    for (int i = 0; i < palette.size() && bestDistance > 0; ++i) {
        const int d = distance(palette[i], colour);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// A window is mostly flat colours: the 256 most frequent colours keep backgrounds, text
// and chart colours exact; the rare rest (anti-aliased edges) take their nearest.
QImage IndexedColourImage(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qsizetype> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    std::vector<std::pair<qsizetype, QRgb>> byFrequency;
    byFrequency.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byFrequency.emplace_back(it.value(), it.key());
    // Sorted by count, highest first; equal counts fall back to the larger colour value, so the
    // palette does not depend on hash order.
    std::sort(byFrequency.begin(), byFrequency.end(), std::greater<>());

    QList<QRgb> palette;
    for (std::size_t i = 0; i < byFrequency.size() && palette.size() < kPaletteSize; ++i)
        palette.append(byFrequency[i].second);
    QHash<QRgb, uchar> indexOf;
    // Matching happens once per distinct colour, not per pixel; a palette colour maps to its own
    // index.
    for (const auto& entry : byFrequency)
        indexOf.insert(entry.second, static_cast<uchar>(nearest(palette, entry.second)));

    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = indexOf.value(in[x] | 0xFF000000u);
    }
    return indexed;
}
ExportResult SavePictureAsPng(const QImage& picture, const QString& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!IndexedColourImage(picture).save(&buffer, "PNG"))
        return {path, false, QStringLiteral("the picture could not be encoded")};
    return SaveWhole(path, png);
}

QString SnapshotStatusText(const ExportResult& result)
{
    return result.written ? result.path + QStringLiteral(" converted and saved")
                          : QStringLiteral("could not save %1: %2").arg(result.path, result.error);
}
