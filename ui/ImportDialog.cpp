#include "ui/ImportDialog.h"

#include <QFileDialog>

QString ImportFileFilter(ImportFormat format)
{
    return format == ImportFormat::Kiss ? QStringLiteral("KISS Files (*.kss *.KSS);;All Files (*)")
                                        : QStringLiteral("Log Files (*.csv *.CSV);;All Files (*)");
}

std::optional<QStringList> ChooseImportFiles(QWidget* parent, ImportFormat format)
{
    const QStringList files = QFileDialog::getOpenFileNames(parent, QString(), QString(), ImportFileFilter(format));
    if (files.isEmpty())
        return std::nullopt;
    return files;
}
