/*
 * Writes what is loaded to files named after the current input: a CSV table of every stored
 * record, a TLM report of what the window shows, and a PNG snapshot of the client area. Each
 * command works out its path while avoiding the kept files, saves, and puts the outcome in the
 * status line.
 */
#include "ui/ExportCommands.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include <QBuffer>

#include "core/TlmStore.h"
#include "export/RecordWriter.h"
#include "export/OutputNames.h"
#include "export/SavedFile.h"
#include "export/Snapshot.h"
#include "export/TlmReport.h"
#include "ui/FieldGrid.h"

ExportCommands::ExportCommands(const TlmStore& store, const FieldTexts& texts, Controls controls, KeptFiles keep)
    : store_(store), texts_(texts), controls_(controls), keep_(std::move(keep))
{
}

void ExportCommands::SetImagePath(QString imagePath, bool makeFolder)
{
    imagePath_ = std::move(imagePath);
    makeImageFolder_ = makeFolder;
}

void ExportCommands::WriteCsvTable()
{
    // With no current path there is nothing to name the table after, so only the status line
    // changes.
    if (currentPath_.isEmpty()) {
        controls_.status.setText(QStringLiteral("no input file"));
        return;
    }
    // keep_ is called anew on each export, so the list of files to avoid is the current one.
    const QString path = ExportPath(currentPath_, QStringLiteral(".csv"), keep_());
    // The whole table is built in memory and handed to SaveWhole in one piece.
    QBuffer table;
    table.open(QIODevice::WriteOnly);
    CsvWriter writer(table, texts_);
    writer.Start();
    for (int n = 1; n <= store_.RecordCount(); ++n)
        writer.Take(store_.Record(n));
    writer.End();
    controls_.status.setText(SaveWhole(path, table.data()).StatusText());
}

void ExportCommands::WriteTlmReport()
{
    // The report can be written even when nothing was imported; it is then named after a default
    // file.
    if (currentPath_.isEmpty())
        currentPath_ = QStringLiteral("vornak.tlm");
    TlmReportView view;
    view.obcTimeLabel = controls_.obcTime.text();
    view.rxTimeLabel = controls_.rxTime.text();
    // The report takes the values as the boxes show them, not from the store.
    for (int i = 0; i < FIELD_COUNT; ++i)
        view.values[i] = controls_.grid.ValueBox(i)->text();
    const QString path = ExportPath(currentPath_, QStringLiteral(".tlm"), keep_());
    controls_.status.setText(SaveWhole(path, TlmReportText(view)).StatusText());
}

void ExportCommands::SaveSnapshot()
{
    // The bars box and the snapshot button are hidden so the picture leaves them out. The scope
    // guard shows them again on every way out, including an exception.
    controls_.barsBox.hide();
    controls_.snapshotButton.hide();
    const auto showAgain = qScopeGuard([this] {
        controls_.barsBox.show();
        controls_.snapshotButton.show();
    });
    // Drawn at once, without the two; no events run meanwhile.
    const QImage picture = controls_.clientArea.grab().toImage();
    // The default picture folder is created only when a snapshot is actually taken.
    if (makeImageFolder_)
        QDir().mkpath(imagePath_);
    const QString path = SnapshotPath(imagePath_, currentPath_, keep_());
    controls_.status.setText(SnapshotStatusText(SavePictureAsPng(picture, path)));
}
