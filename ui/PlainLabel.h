#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label that shows its text as typed. A plain QLabel guesses whether its text is rich
// text, and text from files, frames, settings and peers is data, never markup: every
// label of the program is made here.
QLabel* NewPlainLabel(QWidget* parent, const QString& text = {});

// A plain label in red, for what went wrong, named `name` for finding it.
QLabel* NewWarningLabel(QWidget* parent, const char* name);
