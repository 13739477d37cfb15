#pragma once

#include <QDialog>

// The about box: program name, maker, version and a warranty disclaimer. Modeless; it
// deletes itself when closed, so the next "Info" builds a fresh one.
class InfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfoDialog(QWidget* parent = nullptr);
};
