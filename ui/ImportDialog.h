#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "sources/ImportBatch.h"

class QWidget;

// The file-open dialog's filter for a format. A desktop's own dialog may match patterns
// with their letter case, so both cases are named.
QString ImportFileFilter(ImportFormat format);

// The file-open dialog: the chosen files, or none when cancelled.
std::optional<QStringList> ChooseImportFiles(QWidget* parent, ImportFormat format);
