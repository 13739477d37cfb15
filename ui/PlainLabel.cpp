#include "ui/PlainLabel.h"

#include <QLabel>

QLabel* NewPlainLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
