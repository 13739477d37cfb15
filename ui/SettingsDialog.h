#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

#include "config/Settings.h"
#include "core/OwnedThread.h"

class QCheckBox;
class QPushButton;
class QFormLayout;
class QLabel;
class QLayout;
class QLineEdit;

// "Settings...": the TCP server and port, reconnecting, the picture folder, the snapshot
// button, the archive (with "Test connection") and, in groups of their own, the settings of
// sharing with a SiDS server, of fetching from the SatNOGS DB and of publishing to an MQTT
// broker. OK
// writes the conf.ini in use whole or not at all, changing only the lines of these keys;
// a text holding a control character, a port outside 1..65535, sharing without the
// station settings it needs, a broker's address that is not one, or a file that cannot be
// written is named in the dialog,
// which then stays open and changes nothing. A plain-http SiDS address is warned of.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The folder chooser: the chosen folder, or empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

    // `defaultArchiveFile`: the archive that ARCHIVE=YES names.
    SettingsDialog(const Settings& current, QString settingsFile, QWidget* parent = nullptr, QString defaultArchiveFile = {});

    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

signals:
    // conf.ini has been written.
    void Saved();

private:
    QWidget* sharingGroup();
    QWidget* satnogsDbGroup();
    QWidget* mqttGroup();
    MqttSettings editedMqtt() const;
    // "Test connection": the archive setting tried off the window's thread, its answer shown.
    void testArchive();
    // A row of `form` for the text box `edit`, or for `row` holding it.
    void addTextRow(QFormLayout* form, const QString& name, QLineEdit* edit, QLayout* row = nullptr);
    // The name of the first text box that holds a control character; empty when none does.
    QString fieldWithControlCharacter() const;
    void showPlainHttpWarning();
    SharingSettings editedSharing() const;
    void chooseFolder();
    void save();

    QString settingsFile_;
    QLineEdit* server_;
    QLineEdit* port_;
    QLineEdit* imagePath_;
    QCheckBox* reconnect_;
    QCheckBox* screenshot_;
    QCheckBox* share_;
    QLineEdit* sidsUrl_;
    QLineEdit* callsign_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QLineEdit* noradId_;
    QLabel* plainHttpWarning_;
    QLineEdit* satnogsDbUrl_;
    QLineEdit* satnogsToken_;
    QLineEdit* mqttUrl_;
    QLineEdit* mqttUsername_;
    QLineEdit* mqttPassword_;
    QLineEdit* mqttCa_;
    QCheckBox* mqttDiscovery_;
    QLineEdit* archive_;
    QPushButton* testArchive_;
    QLabel* archiveAnswer_;
    QString defaultArchiveFile_;
    QLabel* problem_;
    std::vector<std::pair<QString, QLineEdit*>> textFields_;
    FolderChooser chooseFolder_;
    // Last: the test ends, and stops waiting for a server, when the dialog does.
    OwnedThread test_;
};
