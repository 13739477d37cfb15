#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>

// One HTTP/1.1 request as a stand-in server on 127.0.0.1 reads it.
struct HttpRequest {
    QByteArray method;
    QByteArray target;  // path and query, as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QString Path() const { return QUrl::fromEncoded("http://x" + target).path(); }
    QUrlQuery Query() const { return QUrlQuery(QUrl::fromEncoded("http://x" + target).query(QUrl::FullyEncoded)); }
    QUrlQuery Form() const { return QUrlQuery(QString::fromLatin1(body)); }
};

// Takes the first whole request (head and Content-Length body) out of `buffer`; none while
// it has not all come.
inline std::optional<HttpRequest> TakeHttpRequest(QByteArray& buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    HttpRequest request;
    const QList<QByteArray> head = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = head.front().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const qsizetype colon = head[i].indexOf(':');
        if (colon > 0)
            request.headers[head[i].left(colon).trimmed().toLower()] = head[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);
    return request;
}
