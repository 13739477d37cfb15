#pragma once

#include <span>

#include <QString>

class FieldTexts;
class TlmStore;
struct TelemetryRecord;

// The chart's tip for stored record n: its position among the records ("#412 / 1000"),
// its reception time, and per charted field its caption and value as the grid shows it
// (a word with its number), with its unit.
QString ChartTipText(const TlmStore& store, const FieldTexts& texts, int n, std::span<const int> fields);

// Per field a line "\n<caption>: <value> <unit>", the value as the grid shows it (a word
// with its number).
QString ChartTipValues(const FieldTexts& texts, const TelemetryRecord& record, std::span<const int> fields);
