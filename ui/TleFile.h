#pragma once

#include <vector>

#include <QStringList>

#include "orbit/Tle.h"

// What an element set file gave: its usable sets, and each problem named with the file's name
// and the line ("vornak.tle, line 4: ..."), or why the file gave nothing.
struct TleFileRead {
    std::vector<TleSet> sets;
    QStringList problems;
};

// Element sets are small: a file larger than this is no element set file.
constexpr qint64 TLE_FILE_MAX_BYTES = 16 << 20;

TleFileRead ReadTleFile(const QString& path);
