#pragma once

#include <functional>

#include <QDialog>
#include <QString>

#include "config/Settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// "Settings...": the TCP server and port, the picture folder, the snapshot button and, in
// a group of their own, the settings of sharing with a SiDS server. OK writes the conf.ini
// in use whole or not at all, changing only the lines of these keys; a port outside
// 1..65535, sharing without the station settings it needs, or a file that cannot be
// written is named in the dialog, which then stays open and changes nothing.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The folder chooser: the chosen folder, or empty when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

    SettingsDialog(const Settings& current, QString settingsFile, QWidget* parent = nullptr);

    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

signals:
    // conf.ini has been written.
    void Saved();

private:
    QWidget* sharingGroup();
    SharingSettings editedSharing() const;
    void chooseFolder();
    void save();

    QString settingsFile_;
    QLineEdit* server_;
    QLineEdit* port_;
    QLineEdit* imagePath_;
    QCheckBox* screenshot_;
    QCheckBox* share_;
    QLineEdit* sidsUrl_;
    QLineEdit* callsign_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QLineEdit* noradId_;
    QLabel* problem_;
    FolderChooser chooseFolder_;
};
