/*
 * Asks the user for files to import, filtered by format. ByName, and any value not listed, gets a
 * filter that covers both kinds.
 */
#include "ui/ImportDialog.h"

#include <QFileDialog>

QString ImportFileFilter(ImportFormat format)
{
    switch (format) {
    case ImportFormat::Kiss: return QStringLiteral("KISS Files (*.kss *.KSS);;All Files (*)");
    case ImportFormat::Satnogs: return QStringLiteral("Log Files (*.csv *.CSV);;All Files (*)");
    case ImportFormat::ByName: break;
    }
    return QStringLiteral("KISS Files and SatNOGS exports (*.kss *.KSS *.csv *.CSV);;All Files (*)");
}

std::optional<QStringList> ChooseImportFiles(QWidget* parent, ImportFormat format)
{
    const QStringList files = QFileDialog::getOpenFileNames(parent, QString(), QString(), ImportFileFilter(format));
    // A dialog cancelled or closed with nothing chosen gives an empty list, which is returned as
    // no choice.
    if (files.isEmpty())
        return std::nullopt;
    return files;
}
