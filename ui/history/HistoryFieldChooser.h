#pragma once

#include <QList>
#include <QTreeWidget>

// The history window's fields: the captions with their units, grouped by the frame byte
// that holds them (the flags of one byte together, the measurements together), in the
// grid's order; any number ticked at once.
class HistoryFieldChooser : public QTreeWidget {
    Q_OBJECT
public:
    explicit HistoryFieldChooser(QWidget* parent = nullptr);

    // The ticked fields, in the grid's order.
    QList<int> Chosen() const;
    // Exactly these fields ticked; tells no change.
    void Choose(const QList<int>& fields);

signals:
    void ChosenChanged();

private:
    QList<QTreeWidgetItem*> items_;  // per field
};
