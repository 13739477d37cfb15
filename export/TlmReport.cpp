/*
 * Builds the report line by line with CR LF after each: a title, a 52-character rule, the two time
 * labels between blank lines, then caption, value and unit per field.
 */
#include "export/TlmReport.h"

QByteArray TlmReportText(const TlmReportView& view)
{
    QString text;
    const auto line = [&text](const QString& content) { text += content + QStringLiteral("\r\n"); };
    line(QStringLiteral("VORNAK Telemetry Decoder"));
    line(QString(52, u'='));
    line({});
    line(QStringLiteral("OBC Time: ") + view.obcTimeLabel);
    line(QStringLiteral("RXC Time: ") + view.rxTimeLabel);
    line({});
    for (int i = 0; i < FIELD_COUNT; ++i)
        line(FieldCaption(i) + QStringLiteral(": ") + view.values[i] + u' ' + FieldUnit(i));
    return text.toLatin1();
}
