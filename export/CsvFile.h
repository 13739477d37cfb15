#pragma once

#include <QByteArray>

class TlmStore;

// The whole table: the header, then every record of the store.
QByteArray CsvTableText(const TlmStore& store);
