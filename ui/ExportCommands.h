#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class FieldGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class FieldTexts;
class TlmStore;

// The "TLM File" menu and the snapshot button: what has been decoded leaves the program
// as files beside the imported data.
class ExportCommands {
public:
    struct Controls {
        FieldGrid& grid;
        QLabel& obcTime;
        QLabel& rxTime;
        QLineEdit& status;
        QWidget& clientArea;
        QCheckBox& barsBox;
        QPushButton& snapshotButton;
    };

    // The files the user gave (the import batch, the capture log): no export replaces them.
    using KeptFiles = std::function<QStringList()>;

    ExportCommands(const TlmStore& store, const FieldTexts& texts, Controls controls, KeptFiles keep);

    // The file being imported or imported last, which names the exports.
    const QString& CurrentPath() const { return currentPath_; }
    void SetCurrentPath(QString path) { currentPath_ = std::move(path); }

    // The snapshot's prefix; `makeFolder` for the default picture folder, made when first needed.
    void SetImagePath(QString imagePath, bool makeFolder);

    void WriteCsvTable();
    void WriteTlmReport();
    void SaveSnapshot();

private:
    const TlmStore& store_;
    const FieldTexts& texts_;
    Controls controls_;
    QString currentPath_;
    QString imagePath_;
    bool makeImageFolder_ = false;
    KeptFiles keep_;
};
