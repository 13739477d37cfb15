#include "ui/SettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/ConfIniEdit.h"
#include "config/Settings.h"
#include "export/SavedFile.h"
#include "sharing/SidsStation.h"
#include "ui/PlainLabel.h"

namespace {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(const Settings& current, QString settingsFile, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)),
      server_(edit(this, "tcpServerEdit", current.TcpServer)),
      port_(edit(this, "tcpPortEdit", current.TcpPortText)),
      imagePath_(edit(this, "imagePathEdit", current.ImagePath)),
      screenshot_(new QCheckBox(QStringLiteral("Show the snapshot button \"S\""), this)),
      share_(new QCheckBox(QStringLiteral("Share every received beacon"), this)),
      sidsUrl_(edit(this, "sidsUrlEdit", current.Sharing.Url)),
      callsign_(edit(this, "callsignEdit", current.Sharing.Callsign)),
      latitude_(edit(this, "latitudeEdit", current.Sharing.Latitude)),
      longitude_(edit(this, "longitudeEdit", current.Sharing.Longitude)),
      noradId_(edit(this, "noradIdEdit", current.Sharing.NoradId)),
      problem_(NewPlainLabel(this)),
      chooseFolder_([](QWidget* owner, const QString& start) { return QFileDialog::getExistingDirectory(owner, QString(), start); })
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    screenshot_->setObjectName(QStringLiteral("screenshotBox"));
    screenshot_->setChecked(current.ScreenshotShown);
    problem_->setObjectName(QStringLiteral("problemLabel"));
    problem_->setWordWrap(true);
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    problem_->setPalette(warning);
    port_->setPlaceholderText(QStringLiteral("1 to 65535"));
    imagePath_->setPlaceholderText(QStringLiteral("the default picture folder"));

    auto* choose = new QPushButton(QStringLiteral("Choose..."), this);
    choose->setObjectName(QStringLiteral("chooseImageFolder"));
    connect(choose, &QPushButton::clicked, this, &SettingsDialog::chooseFolder);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(imagePath_);
    pictures->addWidget(choose);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("TCP server:"), server_);
    form->addRow(QStringLiteral("TCP port:"), port_);
    form->addRow(QStringLiteral("Picture folder:"), pictures);
    form->addRow(QString(), screenshot_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    share_->setObjectName(QStringLiteral("shareBox"));
    share_->setChecked(current.Sharing.Share);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sharingGroup());
    QLabel* where = NewPlainLabel(this, QStringLiteral("Saved in %1").arg(settingsFile_));
    where->setObjectName(QStringLiteral("settingsFileLabel"));
    layout->addWidget(where);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

QWidget* SettingsDialog::sharingGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Sharing"), this);
    group->setObjectName(QStringLiteral("sharingGroup"));
    latitude_->setPlaceholderText(QStringLiteral("decimal degrees, north positive"));
    longitude_->setPlaceholderText(QStringLiteral("decimal degrees, east positive"));
    noradId_->setPlaceholderText(QStringLiteral("the satellite's catalogue number"));
    auto* form = new QFormLayout(group);
    form->addRow(share_);
    form->addRow(QStringLiteral("Server (SiDS):"), sidsUrl_);
    form->addRow(QStringLiteral("Callsign:"), callsign_);
    form->addRow(QStringLiteral("Latitude:"), latitude_);
    form->addRow(QStringLiteral("Longitude:"), longitude_);
    form->addRow(QStringLiteral("NORAD ID:"), noradId_);
    form->addRow(NewPlainLabel(group, QStringLiteral(
        "When sharing is on, every received beacon is sent to the server with its reception\n"
        "time, your callsign and your position.")));
    return group;
}

SharingSettings SettingsDialog::editedSharing() const
{
    const QString url = sidsUrl_->text().trimmed();
    return {share_->isChecked(), url.isEmpty() ? SharingSettings::DEFAULT_URL : url, callsign_->text().trimmed(),
            latitude_->text().trimmed(), longitude_->text().trimmed(), noradId_->text().trimmed()};
}

void SettingsDialog::chooseFolder()
{
    const QString folder = chooseFolder_(this, imagePath_->text());
    if (!folder.isEmpty())
        imagePath_->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}

void SettingsDialog::save()
{
    const QString port = port_->text().trimmed();
    if (!PortNumber(port) && !(port.isEmpty() && server_->text().trimmed().isEmpty())) {
        problem_->setText(QStringLiteral("The TCP port must be a number from 1 to 65535."));
        port_->setFocus();
        return;
    }
    const SharingSettings sharing = editedSharing();
    QString why;
    if (sharing.Share && !CheckedStation(sharing, why)) {
        problem_->setText(QStringLiteral("Sharing needs its settings: ") + why + u'.');
        return;
    }
    QByteArray original;
    if (QFile file(settingsFile_); file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            problem_->setText(QStringLiteral("could not read %1: %2").arg(settingsFile_, file.errorString()));
            return;
        }
        original = file.readAll();
    }
    const EditedSettings values{server_->text().trimmed(), port, imagePath_->text().trimmed(), screenshot_->isChecked(), sharing};
    QDir().mkpath(QFileInfo(settingsFile_).absolutePath());
    const ExportResult written = SaveWhole(settingsFile_, ConfIniWith(original, values));
    if (!written.written) {
        problem_->setText(written.StatusText());
        return;
    }
    emit Saved();
    accept();
}
