#include "archive/PostgresUri.h"

#include <QStringList>

namespace {

// The parameters after "?" but those that carry a password.
QString withoutPasswordParameters(const QString& query)
{
    QStringList kept;
    for (const QString& parameter : query.split(u'&')) {
        const QString key = parameter.section(u'=', 0, 0);
        if (key != QLatin1String("password") && key != QLatin1String("sslpassword"))
            kept << parameter;
    }
    return kept.join(u'&');
}

} // namespace

QString PostgresUriWithoutPassword(const QString& uri)
{
    const qsizetype authority = uri.indexOf(QLatin1String("://"));
    if (authority < 0)
        return uri;
    QString shown = uri;
    // As libpq reads it: the user part ends at the first "@" before any "/".
    const qsizetype start = authority + 3;
    qsizetype end = start;
    while (end < shown.size() && shown[end] != u'@' && shown[end] != u'/')
        ++end;
    if (end < shown.size() && shown[end] == u'@') {
        const qsizetype colon = shown.indexOf(u':', start);
        if (colon >= 0 && colon < end)
            shown.remove(colon, end - colon);
    }
    const qsizetype question = shown.indexOf(u'?', start);
    if (question < 0)
        return shown;
    const QString query = withoutPasswordParameters(shown.mid(question + 1));
    return shown.left(question) + (query.isEmpty() ? QString() : u'?' + query);
}
