#pragma once

#include <QList>
#include <QTreeWidget>

// The history window's fields: the captions with their units, grouped by the frame byte
// that holds them (the flags of one byte together, the measurements together), in the
// grid's order; then the orbit's fields, offered while an element set is known (the look
// angles while this station's place is known too); any number ticked at once.
class HistoryFieldChooser : public QTreeWidget {
    Q_OBJECT
public:
    explicit HistoryFieldChooser(QWidget* parent = nullptr);

    // The ticked fields, in the grid's order.
    QList<int> Chosen() const;
    // Exactly these fields ticked; tells no change.
    void Choose(const QList<int>& fields);
    // The orbit's fields offered or not; one no longer offered is no longer ticked.
    void OfferOrbit(bool orbitKnown, bool stationKnown);
    bool IsOffered(int field) const;

signals:
    void ChosenChanged();

private:
    QTreeWidgetItem* addItem(QTreeWidgetItem* group, int field);

    QList<QTreeWidgetItem*> items_;  // per field, the orbit's after the telemetry's
    QTreeWidgetItem* orbitGroup_;
};
