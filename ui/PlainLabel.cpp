/*
 * Makes every label plain text; a warning label is a plain one given an object name, word wrapping
 * and red text.
 */
#include "ui/PlainLabel.h"

#include <QLabel>
#include <QPalette>

QLabel* NewPlainLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* NewWarningLabel(QWidget* parent, const char* name)
{
    QLabel* label = NewPlainLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // A copy of the label's current palette with only the text colour changed.
    QPalette warning = label->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(warning);
    return label;
}
