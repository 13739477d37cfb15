#pragma once

#include <array>

#include <QByteArray>
#include <QString>

#include "core/FieldTable.h"

// The shown record as the window displays it: the two time labels and, per field, the
// selector caption, the value box text and the unit label.
struct TlmReportView {
    QString obcTimeLabel;
    QString rxTimeLabel;
    std::array<QString, FIELD_COUNT> captions;
    std::array<QString, FIELD_COUNT> values;
    std::array<QString, FIELD_COUNT> units;
};

// The 73-line plain-text report, single-byte text, CR LF after every line.
QByteArray TlmReportText(const TlmReportView& view);
