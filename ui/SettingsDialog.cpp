/*
 * Builds the settings dialog from the current Settings, collects its edits and, on OK, checks them
 * in a fixed order before rewriting the settings file. Each text box added through addTextRow is
 * listed in textFields_, which the control-character check walks. The archive test runs on test_
 * and hands its answer back to the dialog to show. save stops at the first failing check, puts the
 * reason in problem_ and returns with the dialog still open. Saved is emitted and the dialog
 * accepted only after the file has been written.
 */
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
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "archive/ArchiveProbe.h"
#include "archive/ArchiveTarget.h"
#include "satnogsdb/FetchPlan.h"
#include "config/ConfIniEdit.h"
#include "config/Settings.h"
#include "export/SavedFile.h"
#include "mqtt/MqttTarget.h"
#include "sharing/SidsStation.h"
#include "ui/PlainLabel.h"

namespace {

// A line edit holding text, with an object name for finding it.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Tabs, line feeds and the like, and the separators some editors show as a new line.
bool holdsControlCharacter(const QString& text)
{
    // True at the first character whose Unicode category is control, line separator or paragraph
    // separator; an empty text holds none.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
               || category == QChar::Separator_Paragraph;
    });
}

} // namespace

// Each box starts from its value in current; the default folder chooser uses a Qt directory
// dialog, and SetFolderChooser can replace it.
SettingsDialog::SettingsDialog(const Settings& current, QString settingsFile, QWidget* parent, QString defaultArchiveFile)
    : QDialog(parent), settingsFile_(std::move(settingsFile)),
      server_(edit(this, "tcpServerEdit", current.TcpServer)),
      port_(edit(this, "tcpPortEdit", current.TcpPortText)),
      imagePath_(edit(this, "imagePathEdit", current.ImagePath)),
      reconnect_(new QCheckBox(QStringLiteral("Reconnect after a drop (waiting 1, 2, 4 ... up to 60 s)"), this)),
      screenshot_(new QCheckBox(QStringLiteral("Show the snapshot button \"S\""), this)),
      share_(new QCheckBox(QStringLiteral("Share every received beacon"), this)),
      sidsUrl_(edit(this, "sidsUrlEdit", current.Sharing.Url)),
      callsign_(edit(this, "callsignEdit", current.Sharing.Callsign)),
      latitude_(edit(this, "latitudeEdit", current.Sharing.Latitude)),
      longitude_(edit(this, "longitudeEdit", current.Sharing.Longitude)),
      noradId_(edit(this, "noradIdEdit", current.Sharing.NoradId)),
      plainHttpWarning_(NewWarningLabel(this, "plainHttpWarning")),
      satnogsDbUrl_(edit(this, "satnogsDbUrlEdit", current.SatnogsDb.Url)),
      satnogsToken_(edit(this, "satnogsTokenEdit", current.SatnogsDb.Token)),
      mqttUrl_(edit(this, "mqttUrlEdit", current.Mqtt.Url)),
      mqttUsername_(edit(this, "mqttUsernameEdit", current.Mqtt.Username)),
      mqttPassword_(edit(this, "mqttPasswordEdit", current.Mqtt.Password)),
      mqttCa_(edit(this, "mqttCaEdit", current.Mqtt.CaFile)),
      mqttDiscovery_(new QCheckBox(QStringLiteral("Home Assistant discovery: every measurement a sensor"), this)),
      archive_(edit(this, "archiveEdit", current.Archive)),
      testArchive_(new QPushButton(QStringLiteral("Test connection"), this)),
      archiveAnswer_(NewPlainLabel(this)),
      defaultArchiveFile_(std::move(defaultArchiveFile)),
      problem_(NewWarningLabel(this, "problemLabel")),
      chooseFolder_([](QWidget* owner, const QString& start) { return QFileDialog::getExistingDirectory(owner, QString(), start); }),
      test_(this)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    reconnect_->setObjectName(QStringLiteral("reconnectBox"));
    reconnect_->setChecked(current.Reconnect);
    screenshot_->setObjectName(QStringLiteral("screenshotBox"));
    screenshot_->setChecked(current.ScreenshotShown);
    mqttDiscovery_->setChecked(current.Mqtt.Discovery);
    port_->setPlaceholderText(QStringLiteral("1 to 65535"));
    imagePath_->setPlaceholderText(QStringLiteral("the default picture folder"));

    auto* choose = new QPushButton(QStringLiteral("Choose..."), this);
    choose->setObjectName(QStringLiteral("chooseImageFolder"));
    connect(choose, &QPushButton::clicked, this, &SettingsDialog::chooseFolder);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(imagePath_);
    pictures->addWidget(choose);

    auto* form = new QFormLayout;
    addTextRow(form, QStringLiteral("TCP server"), server_);
    addTextRow(form, QStringLiteral("TCP port"), port_);
    form->addRow(QString(), reconnect_);
    // The row shows pictures, the box with its Choose button, but only the box is listed for the
    // control-character check.
    addTextRow(form, QStringLiteral("Picture folder"), imagePath_, pictures);
    form->addRow(QString(), screenshot_);
    archive_->setPlaceholderText(QStringLiteral("YES, NO, a SQLite file or postgresql://user@host/database"));
    // The tool tip names the file that YES stands for.
    archive_->setToolTip(QStringLiteral("YES keeps every beacon in %1; the password of a PostgreSQL archive comes from "
                                        "~/.pgpass or PGPASSWORD, never from here").arg(defaultArchiveFile_));
    testArchive_->setObjectName(QStringLiteral("testArchiveButton"));
    archiveAnswer_->setObjectName(QStringLiteral("archiveAnswerLabel"));
    archiveAnswer_->setWordWrap(true);
    connect(testArchive_, &QPushButton::clicked, this, &SettingsDialog::testArchive);
    auto* archiveRow = new QHBoxLayout;
    archiveRow->addWidget(archive_);
    archiveRow->addWidget(testArchive_);
    addTextRow(form, QStringLiteral("Archive"), archive_, archiveRow);
    form->addRow(QString(), archiveAnswer_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to save rather than straight to accept, so the dialog closes only when save calls
    // accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    share_->setObjectName(QStringLiteral("shareBox"));
    share_->setChecked(current.Sharing.Share);

    // Two columns, so that the dialog fits a laptop's screen.
    auto* station = new QVBoxLayout;
    station->addLayout(form);
    // The groups register their boxes through addTextRow as they are built, so textFields_ holds
    // the station rows first, then sharing, SatNOGS DB and MQTT, in that order.
    station->addWidget(sharingGroup());
    station->addStretch();
    auto* services = new QVBoxLayout;
    services->addWidget(satnogsDbGroup());
    services->addWidget(mqttGroup());
    services->addStretch();
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addLayout(station);
    columns->addLayout(services);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    QLabel* where = NewPlainLabel(this, QStringLiteral("Saved in %1").arg(settingsFile_));
    where->setObjectName(QStringLiteral("settingsFileLabel"));
    layout->addWidget(where);
    // problem_ sits above the buttons and stays empty until save refuses.
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

// Where "Fetch from SatNOGS DB..." fetches from, with the user's API token, which is never
// shown.
QWidget* SettingsDialog::satnogsDbGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Fetching from the SatNOGS DB"), this);
    group->setObjectName(QStringLiteral("satnogsDbGroup"));
    // Password echo hides the token while it is typed or edited.
    satnogsToken_->setEchoMode(QLineEdit::Password);
    satnogsToken_->setPlaceholderText(QStringLiteral("the API token of your SatNOGS DB profile"));
    auto* form = new QFormLayout(group);
    addTextRow(form, QStringLiteral("Telemetry API"), satnogsDbUrl_);
    addTextRow(form, QStringLiteral("API token"), satnogsToken_);
    // Only whether SATNOGS_TOKEN_VARIABLE is set is checked; the dialog neither reads nor shows
    // its value.
    if (qEnvironmentVariableIsSet(SATNOGS_TOKEN_VARIABLE)) {
        form->addRow(NewPlainLabel(group, QStringLiteral("The token in the environment (%1) is used instead.")
                                              .arg(QLatin1String(SATNOGS_TOKEN_VARIABLE))));
    }
    return group;
}

// Where live records, the newest state and alarms are published, for displays and home
// automation. The password is never shown.
QWidget* SettingsDialog::mqttGroup()
{
    auto* group = new QGroupBox(QStringLiteral("MQTT"), this);
    group->setObjectName(QStringLiteral("mqttGroup"));
    mqttUrl_->setPlaceholderText(QStringLiteral("mqtt://host[:port][/prefix] or mqtts://...; empty: off"));
    mqttPassword_->setEchoMode(QLineEdit::Password);
    mqttCa_->setPlaceholderText(QStringLiteral("for mqtts://; empty: the system's certificates"));
    mqttDiscovery_->setObjectName(QStringLiteral("mqttDiscoveryBox"));
    auto* form = new QFormLayout(group);
    addTextRow(form, QStringLiteral("Broker"), mqttUrl_);
    addTextRow(form, QStringLiteral("User name"), mqttUsername_);
    addTextRow(form, QStringLiteral("Password"), mqttPassword_);
    addTextRow(form, QStringLiteral("CA certificates"), mqttCa_);
    form->addRow(QString(), mqttDiscovery_);
    // Either variable being set adds the note; their values are not read here.
    if (qEnvironmentVariableIsSet("MQTT_USERNAME") || qEnvironmentVariableIsSet("MQTT_PASSWORD"))
        form->addRow(NewPlainLabel(group, QStringLiteral("The user name and password in the environment (MQTT_USERNAME, "
                                                         "MQTT_PASSWORD) are used instead.")));
    return group;
}

MqttSettings SettingsDialog::editedMqtt() const
{
    // Every text is trimmed of surrounding white space, the password too, so leading or trailing
    // spaces in it are not kept.
    return {mqttUrl_->text().trimmed(), mqttUsername_->text().trimmed(), mqttPassword_->text().trimmed(), mqttCa_->text().trimmed(),
            mqttDiscovery_->isChecked()};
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
    addTextRow(form, QStringLiteral("Server (SiDS)"), sidsUrl_);
    // The warning has a row of its own, right under the SiDS address it concerns.
    form->addRow(plainHttpWarning_);
    addTextRow(form, QStringLiteral("Callsign"), callsign_);
    addTextRow(form, QStringLiteral("Latitude"), latitude_);
    addTextRow(form, QStringLiteral("Longitude"), longitude_);
    addTextRow(form, QStringLiteral("NORAD ID"), noradId_);
    form->addRow(NewPlainLabel(group, QStringLiteral(
        "When sharing is on, every received beacon is sent to the server with its reception\n"
        "time, your callsign and your position.")));
    // The warning follows each edit of the address; the direct call sets it for the starting text,
    // which was put in the box before this connection existed.
    connect(sidsUrl_, &QLineEdit::textChanged, this, &SettingsDialog::showPlainHttpWarning);
    showPlainHttpWarning();
    return group;
}

void SettingsDialog::addTextRow(QFormLayout* form, const QString& name, QLineEdit* edit, QLayout* row)
{
    // Every box passed here is listed with its row name in the order the rows are added, and that
    // order decides which field save names first.
    textFields_.emplace_back(name, edit);
    // With row, the form shows the whole layout, such as a box with its button, under the label.
    if (row)
        form->addRow(name + u':', row);
    else
        form->addRow(name + u':', edit);
}

QString SettingsDialog::fieldWithControlCharacter() const
{
    // Uses addTextRow's order: a tab in both the TCP server and the callsign names only TCP
    // server.
    for (const auto& [name, edit] : textFields_) {
        if (holdsControlCharacter(edit->text()))
            return name;
    }
    return {};
}

void SettingsDialog::showPlainHttpWarning()
{
    // The trimmed address is parsed as a QUrl, and whether PlainHttpWarning returns an empty text
    // decides whether the label shows.
    plainHttpWarning_->setText(PlainHttpWarning(QUrl(sidsUrl_->text().trimmed())));
    plainHttpWarning_->setVisible(!plainHttpWarning_->text().isEmpty());
}

SharingSettings SettingsDialog::editedSharing() const
{
    // An empty address falls back to SharingSettings::DEFAULT_URL; the other texts are trimmed and
    // kept, empty or not.
    const QString url = sidsUrl_->text().trimmed();
    return {share_->isChecked(), url.isEmpty() ? SharingSettings::DEFAULT_URL : url, callsign_->text().trimmed(),
            latitude_->text().trimmed(), longitude_->text().trimmed(), noradId_->text().trimmed()};
}

// The answer comes back through the event loop; closing the dialog stops the test.
void SettingsDialog::testArchive()
{
    // The setting is read now, so edits made while the test runs do not change what is tested.
    const ArchiveTarget target = ArchiveTargetOfSetting(archive_->text().trimmed(), defaultArchiveFile_);
    // The button stays disabled until the answer is shown, which keeps a second test from being
    // started through it.
    testArchive_->setEnabled(false);
    archiveAnswer_->setText(QStringLiteral("Testing..."));
    // target and the default file are copied into the task, so the worker reads no widget.
    test_.Start([this, target, defaultFile = defaultArchiveFile_](std::stop_token stop) {
        const QString answer = ProbeArchive(target, defaultFile, stop);
        // ProbeArchive runs on the worker with the stop token, and only the callback given to Tell
        // touches widgets.
        test_.Tell(stop, [this, answer] {
            archiveAnswer_->setText(answer);
            testArchive_->setEnabled(true);
        });
    });
}

void SettingsDialog::chooseFolder()
{
    // The chooser starts at the current picture folder text; an empty result means cancelled and
    // leaves the box unchanged.
    const QString folder = chooseFolder_(this, imagePath_->text());
    if (!folder.isEmpty())
        imagePath_->setText(folder.endsWith(u'/') ? folder : folder + u'/');
}

void SettingsDialog::save()
{
    // The checks run in this order, and the first failure is the one reported: control characters,
    // port, sharing station, MQTT broker, reading the file, editing it, writing it.
    if (const QString field = fieldWithControlCharacter(); !field.isEmpty()) {
        problem_->setText(QStringLiteral("%1 holds a control character such as a line break or a tab: "
                                         "every setting is one line of text.").arg(field));
        return;
    }
    const QString port = port_->text().trimmed();
    // An empty port passes only when the server is empty too: an empty server with an empty port
    // saves, but a server with an empty port is refused.
    if (!PortNumber(port) && !(port.isEmpty() && server_->text().trimmed().isEmpty())) {
        problem_->setText(QStringLiteral("The TCP port must be a number from 1 to 65535."));
        port_->setFocus();
        return;
    }
    const SharingSettings sharing = editedSharing();
    QString why;
    // The station settings are checked only when sharing is on, and CheckedStation puts its reason
    // in why.
    if (sharing.Share && !CheckedStation(sharing, why)) {
        problem_->setText(QStringLiteral("Sharing needs its settings: ") + why + u'.');
        return;
    }
    const MqttSettings mqtt = editedMqtt();
    // An empty broker address means MQTT is off and skips this check; why is reused for the
    // broker's reason.
    if (!mqtt.Url.isEmpty() && !MqttTargetOf(mqtt.Url, mqtt, why)) {
        problem_->setText(QStringLiteral("MQTT broker: %1.").arg(why));
        mqttUrl_->setFocus();
        return;
    }
    // The existing file's bytes are the base for the edit. A missing file starts from empty, while
    // a file that exists but cannot be read stops the save.
    QByteArray original;
    if (QFile file(settingsFile_); file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            problem_->setText(QStringLiteral("could not read %1: %2").arg(settingsFile_, file.errorString()));
            return;
        }
        original = file.readAll();
    }
    const QString archive = archive_->text().trimmed();
    const QString satnogsDbUrl = satnogsDbUrl_->text().trimmed();
    // An empty archive or SatNOGS DB address falls back to YES or SatnogsDbSettings::DEFAULT_URL,
    // so neither is written empty from here.
    const EditedSettings values{server_->text().trimmed(), port, imagePath_->text().trimmed(), screenshot_->isChecked(),
                                sharing, reconnect_->isChecked(), archive.isEmpty() ? QStringLiteral("YES") : archive,
                                SatnogsDbSettings{satnogsDbUrl.isEmpty() ? SatnogsDbSettings::DEFAULT_URL : satnogsDbUrl,
                                                  satnogsToken_->text().trimmed()},
                                mqtt};
    QString refusedKey;
    // An empty result means a value could not be written; refusedKey names that key, which is
    // reported as holding a line break.
    const std::optional<QByteArray> edited = ConfIniWith(original, values, refusedKey);
    if (!edited) {
        problem_->setText(QStringLiteral("%1 cannot be written: its value holds a line break.").arg(refusedKey));
        return;
    }
    // The settings file's folder is made first, so a first save into a folder that does not exist
    // yet can succeed.
    QDir().mkpath(QFileInfo(settingsFile_).absolutePath());
    // The third argument tells SaveWhole whether the new text holds a secret, as
    // ConfIniHoldsSecret judges it.
    const ExportResult written = SaveWhole(settingsFile_, *edited, ConfIniHoldsSecret(*edited));
    if (!written.written) {
        problem_->setText(written.StatusText());
        return;
    }
    // Saved is emitted only after a successful write, and before accept closes the dialog.
    emit Saved();
    accept();
}
