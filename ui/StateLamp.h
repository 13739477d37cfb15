#pragma once

#include <QColor>
#include <QWidget>

// A small filled rectangle whose colour shows the connection state.
class StateLamp : public QWidget {
    Q_OBJECT
public:
    explicit StateLamp(QWidget* parent);

    QColor FillColor() const { return fill_; }
    void SetFillColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_{192, 192, 192};
};
