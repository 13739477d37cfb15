#include "ui/ExportCommands.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include "core/Telemetry.h"
#include "export/CsvFile.h"
#include "export/OutputNames.h"
#include "export/SavedFile.h"
#include "export/Snapshot.h"
#include "export/TlmReport.h"
#include "ui/FieldGrid.h"

ExportCommands::ExportCommands(Telemetry& telemetry, Controls controls, KeptFiles keep)
    : telemetry_(telemetry), controls_(controls), keep_(std::move(keep))
{
}

void ExportCommands::SetImagePath(QString imagePath, bool makeFolder)
{
    imagePath_ = std::move(imagePath);
    makeImageFolder_ = makeFolder;
}

void ExportCommands::WriteCsvTable()
{
    if (telemetry_.CurrentPath.isEmpty()) {
        controls_.status.setText(QStringLiteral("no input file"));
        return;
    }
    const QString path = ExportPath(telemetry_.CurrentPath, QStringLiteral(".csv"), keep_());
    const QByteArray table = CsvTableText(telemetry_.Store);
    controls_.status.setText(SaveWhole(path, table).StatusText());
}

void ExportCommands::WriteTlmReport()
{
    if (telemetry_.CurrentPath.isEmpty())
        telemetry_.CurrentPath = QStringLiteral("vornak.tlm");
    TlmReportView view;
    view.obcTimeLabel = controls_.obcTime.text();
    view.rxTimeLabel = controls_.rxTime.text();
    for (int i = 0; i < FIELD_COUNT; ++i)
        view.values[i] = controls_.grid.ValueBox(i)->text();
    const QString path = ExportPath(telemetry_.CurrentPath, QStringLiteral(".tlm"), keep_());
    controls_.status.setText(SaveWhole(path, TlmReportText(view)).StatusText());
}

void ExportCommands::SaveSnapshot()
{
    controls_.barsBox.hide();
    controls_.snapshotButton.hide();
    const auto showAgain = qScopeGuard([this] {
        controls_.barsBox.show();
        controls_.snapshotButton.show();
    });
    // Drawn at once, without the two; no events run meanwhile.
    const QImage picture = controls_.clientArea.grab().toImage();
    if (makeImageFolder_)
        QDir().mkpath(imagePath_);
    const QString path = SnapshotPath(imagePath_, telemetry_.CurrentPath, keep_());
    controls_.status.setText(SnapshotStatusText(SavePictureAsPng(picture, path)));
}
