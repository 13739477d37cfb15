#pragma once

#include <vector>

#include <QByteArrayView>
#include <QStringList>

#include "orbit/Tle.h"

// What one page of the SatNOGS DB's element sets holds: a JSON list of objects with the
// set's lines in tle0 (the name), tle1 and tle2.
struct TlePage {
    std::vector<TleSet> sets;  // every entry whose lines make a usable set
    QStringList leftOut;       // why each other entry was left out, naming it
    QString problem;           // not empty: the page is not such a list at all
};

TlePage ParseTlePage(QByteArrayView body);
