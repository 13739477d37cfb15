#pragma once

#include <QByteArray>

class TlmStore;

// The whole table: the header, then records 1..rows of the store (rows is capped at the
// records the store holds).
QByteArray CsvTableText(const TlmStore& store, int rows);
