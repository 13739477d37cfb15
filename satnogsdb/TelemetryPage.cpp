/*
 * Turns one page of the SatNOGS DB's telemetry list into frames and reasons, and reads the two
 * pieces of text that come with a page: its timestamps and its Link header. ParseTelemetryPage
 * gives up on the whole page only when the body is not JSON or not a list. Otherwise each entry
 * goes through readEntry, which either appends a frame or gives a reason, numbered from 1.
 * TimestampMs only brings the timestamp into one form and leaves reading the instant to
 * TimeArgumentMs. NextPageUrl follows the first link whose parameters say rel="next".
 */
#include "satnogsdb/TelemetryPage.h"

#include <algorithm>
#include <cctype>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include "archive/ArchiveTime.h"
#include "core/BeaconFormat.h"

namespace {

constexpr qsizetype SHOWN = 60;  // characters of a bad value shown in a message

// An even count of ASCII hex digits, so that fromHex takes every character as half a byte; the
// check for below 128 keeps isxdigit from seeing a value it cannot take. Empty text passes here,
// so callers check for it apart.
bool isHex(const QString& text)
{
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
}

// A string is shown as its text and any other value as compact JSON. Wrapping it in a one-element
// array lets QJsonDocument write a bare number or boolean, and mid(1).chopped(1) drops the
// brackets: 12 gives "[12]" and then "12". Past 60 characters the text is cut and "..." added.
QString shown(const QJsonValue& value)
{
    const QString text = value.isString() ? value.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    return text.size() > SHOWN ? text.left(SHOWN) + QStringLiteral("...") : text;
}

// One entry into the page; false with why when it has no readable frame or time.
bool readEntry(const QJsonValue& value, TelemetryPage& page, QString& why)
{
    if (!value.isObject()) {
        why = QStringLiteral("not an object");
        return false;
    }
    const QJsonObject entry = value.toObject();
    const QJsonValue frameValue = entry.value(QLatin1String("frame"));
    const QString hex = frameValue.toString().trimmed();
    // A missing or non-string frame gives empty text from toString, so it fails here like an empty
    // or odd-length string.
    if (!frameValue.isString() || hex.isEmpty() || !isHex(hex)) {
        why = QStringLiteral("frame is not hexadecimal: ") + shown(frameValue);
        return false;
    }
    const QJsonValue timestamp = entry.value(QLatin1String("timestamp"));
    // A timestamp that is not a string reaches TimestampMs as empty text, which the pattern does
    // not match.
    const std::optional<qint64> utcMs = TimestampMs(timestamp.toString());
    if (!utcMs) {
        why = QStringLiteral("timestamp is not an ISO 8601 time: ") + shown(timestamp);
        return false;
    }
    // The time text as a SatNOGS export writes it; the instant keeps what the DB gave.
    FetchedFrame fetched{QByteArray::fromHex(hex.toLatin1()), Reception(QString::fromLatin1(ArchiveTimeText(*utcMs).left(19)), *utcMs)};
    // Empty when the entry has no observer or it is not a string.
    fetched.reception.station = entry.value(QLatin1String("observer")).toString();
    page.frames.push_back(std::move(fetched));
    return true;
}

} // namespace

TelemetryPage ParseTelemetryPage(QByteArrayView body)
{
    TelemetryPage page;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset counts bytes into the body, not characters.
        page.problem = QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return page;
    }
    if (!document.isArray()) {
        page.problem = QStringLiteral("not a JSON list");
        return page;
    }
    const QJsonArray entries = document.array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Entries are numbered from 1 in the reasons, so a bad first entry reads "entry 1: ...".
        if (QString why; !readEntry(entries[i], page, why))
            page.unreadable << QStringLiteral("entry %1: %2").arg(i + 1).arg(why);
    }
    return page;
}

std::optional<qint64> TimestampMs(const QString& text)
{
    // Beyond milliseconds the digits are dropped: the archive keeps milliseconds.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,3})\\d*)?(Z|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Group 2 keeps at most three fraction digits and \d* swallows the rest:
    // "19:39:39.123456+00:00" goes on as "19:39:39.123+00:00". With no fraction the dot is left
    // out, and with no zone the text goes on without one.
    const QString fraction = match.captured(2);
    return TimeArgumentMs(match.captured(1) + (fraction.isEmpty() ? QString() : u'.' + fraction) + match.captured(3));
}

NextPage NextPageUrl(QByteArrayView linkHeader, const QUrl& pageUrl)
{
    // <https://...?cursor=x>; rel="next", <...>; rel="prev"
    static const QRegularExpression link(QStringLiteral("<([^>]*)>((?:\\s*;\\s*[^;,<]*)*)"));
    // The rel parameter must open the parameter list or follow a semicolon, and a quoted value may
    // name several relations, such as "prev next"; \b keeps "nextpage" from counting.
    static const QRegularExpression next(QStringLiteral("(?:^|;)\\s*rel\\s*=\\s*(?:\"[^\"]*\\bnext\\b[^\"]*\"|next\\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString header = QString::fromLatin1(linkHeader).trimmed();
    if (header.isEmpty())
        return {};
    auto match = link.globalMatch(header);
    // Text with no <...> element at all cannot be read, unlike an empty header, which means the
    // last page.
    if (!match.hasNext())
        return {NextPage::Kind::Unreadable, {}};
    while (match.hasNext()) {
        const QRegularExpressionMatch one = match.next();
        if (!next.match(one.captured(2)).hasMatch())
            continue;
        // StrictMode makes a target with characters not allowed in a URL invalid, and so
        // unreadable, instead of corrected.
        const QUrl target = QUrl::fromEncoded(one.captured(1).trimmed().toLatin1(), QUrl::StrictMode);
        if (!target.isValid() || target.isEmpty())
            return {NextPage::Kind::Unreadable, {}};
        // A relative target such as "?cursor=x" takes the page's scheme, host and path.
        return {NextPage::Kind::At, pageUrl.resolved(target)};
    }
    // Links are present but none is rel="next": this is the last page.
    return {};
}
