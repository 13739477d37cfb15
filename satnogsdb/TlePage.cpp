/*
 * Reads one page of the SatNOGS DB's tle/ answer into element sets. Each entry's fields are joined
 * into three lines of text, so that ParseTle checks every entry. One entry may give sets and
 * problems, or neither, and each problem is named with its entry's number from 1.
 */
#include "satnogsdb/TlePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// An entry's lines as a three-line set; none where tle1 or tle2 is missing.
std::optional<QByteArray> linesOf(const QJsonObject& entry)
{
    const QJsonValue line1 = entry.value(QLatin1String("tle1"));
    const QJsonValue line2 = entry.value(QLatin1String("tle2"));
    if (!line1.isString() || !line2.isString())
        return std::nullopt;
    // A name that looks like a line of its own would be read as one.
    const QString name = entry.value(QLatin1String("tle0")).toString().simplified();
    // A missing or non-string tle0 gives an empty name, so the text then starts with an empty
    // line.
    return (name + u'\n' + line1.toString() + u'\n' + line2.toString() + u'\n').toUtf8();
}

} // namespace

TlePage ParseTlePage(QByteArrayView body)
{
    TlePage page;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    // Unlike a telemetry page, a parse error here is reported without its offset.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        page.problem = error.error != QJsonParseError::NoError ? QStringLiteral("not JSON: ") + error.errorString()
                                                                : QStringLiteral("not a JSON list");
        return page;
    }
    const QJsonArray entries = document.array();
    for (qsizetype k = 0; k < entries.size(); ++k) {
        // An entry that is not an object is left out with the same reason as one without lines.
        const std::optional<QByteArray> lines = entries.at(k).isObject() ? linesOf(entries.at(k).toObject()) : std::nullopt;
        if (!lines) {
            page.leftOut << QStringLiteral("entry %1: no tle1 and tle2 lines").arg(k + 1);
            continue;
        }
        const TleParse parsed = ParseTle(std::string_view(lines->constData(), static_cast<std::size_t>(lines->size())));
        // Sets are appended in page order, after those of earlier entries.
        page.sets.insert(page.sets.end(), parsed.sets.begin(), parsed.sets.end());
        for (const TleProblem& problem : parsed.problems)
            page.leftOut << QStringLiteral("entry %1, %2").arg(k + 1).arg(QString::fromStdString(problem.Text()));
    }
    return page;
}
