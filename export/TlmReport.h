#pragma once

#include <array>

#include <QByteArray>
#include <QString>

#include "core/FieldTable.h"

// The shown record as the window displays it: the two time labels and the value boxes'
// texts, which the user may have typed into.
struct TlmReportView {
    QString obcTimeLabel;
    QString rxTimeLabel;
    std::array<QString, FIELD_COUNT> values;
};

// The 73-line plain-text report, single-byte text, CR LF after every line; each field's
// line has its caption and unit from the field table.
QByteArray TlmReportText(const TlmReportView& view);
