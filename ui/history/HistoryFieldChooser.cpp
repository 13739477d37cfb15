/*
 * Builds a checkable tree of the fields the chart can show. Telemetry fields are grouped into runs
 * of measurements or of one byte's flags, and an orbit group follows. items_ holds one item per
 * field and is indexed by field number: telemetry items come first in field order, then the orbit
 * items. A user's check emits ChosenChanged through itemChanged. OfferOrbit and Choose block that
 * signal while they change items, and only OfferOrbit emits afterwards, once, if the choice
 * changed.
 */
#include "ui/history/HistoryFieldChooser.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include "core/BeaconFormat.h"
#include "ui/history/OrbitFields.h"

namespace {

bool isFlag(int field)
{
    // A field with a bit of 0 or more is a flag; a negative bit marks a measurement.
    return BeaconFormat::FIELDS[static_cast<std::size_t>(field)].bit >= 0;
}

int byteOf(int field)
{
    return BeaconFormat::FIELDS[static_cast<std::size_t>(field)].byte;
}

QString groupName(int first, int last)
{
    // E.g. flags all in byte 3 give "Flags (byte 3)", and measurements from byte 4 to byte 9 give
    // "Measurements (bytes 4-9)".
    const QString bytes = byteOf(first) == byteOf(last) ? QStringLiteral("byte %1").arg(byteOf(first))
                                                        : QStringLiteral("bytes %1-%2").arg(byteOf(first)).arg(byteOf(last));
    return QStringLiteral("%1 (%2)").arg(isFlag(first) ? QStringLiteral("Flags") : QStringLiteral("Measurements"), bytes);
}

} // namespace

HistoryFieldChooser::HistoryFieldChooser(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("historyFields"));
    setHeaderHidden(true);
    setColumnCount(1);
    int first = 0;
    while (first < FIELD_COUNT) {
        // Runs of measurements, or of the flags of one byte.
        int last = first;
        // A run grows while the next field is of the same kind and, for flags, sits in the same
        // byte.
        while (last + 1 < FIELD_COUNT && isFlag(last + 1) == isFlag(first) && (!isFlag(first) || byteOf(last + 1) == byteOf(first)))
            ++last;
        auto* group = new QTreeWidgetItem(this, {groupName(first, last)});
        // Group rows are enabled but not checkable.
        group->setFlags(Qt::ItemIsEnabled);
        for (int field = first; field <= last; ++field)
            items_ << addItem(group, field);
        first = last + 1;
    }
    orbitGroup_ = new QTreeWidgetItem(this, {QStringLiteral("Orbit (at each reception)")});
    orbitGroup_->setFlags(Qt::ItemIsEnabled);
    for (int field = FIRST_ORBIT_FIELD; field < FIRST_ORBIT_FIELD + ORBIT_FIELD_COUNT; ++field)
        items_ << addItem(orbitGroup_, field);
    expandAll();
    // The orbit group starts hidden; the connection is made afterwards, so building the tree emits
    // nothing.
    OfferOrbit(false, false);
    connect(this, &QTreeWidget::itemChanged, this, [this] { emit ChosenChanged(); });
}

QTreeWidgetItem* HistoryFieldChooser::addItem(QTreeWidgetItem* group, int field)
{
    const QString unit = ChartedUnit(field);
    auto* item = new QTreeWidgetItem(group, {unit.isEmpty() ? ChartedCaption(field)
                                                            : QStringLiteral("%1 (%2)").arg(ChartedCaption(field), unit)});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, Qt::UserRole, field);
    return item;
}

QList<int> HistoryFieldChooser::Chosen() const
{
    QList<int> fields;
    // Only items both offered and checked count, in field order.
    for (int field = 0; field < items_.size(); ++field) {
        if (IsOffered(field) && items_[field]->checkState(0) == Qt::Checked)
            fields << field;
    }
    return fields;
}

bool HistoryFieldChooser::IsOffered(int field) const
{
    // A field counts as offered only while its item and its group are both shown.
    return field >= 0 && field < items_.size() && !items_[field]->isHidden() && !items_[field]->parent()->isHidden();
}

void HistoryFieldChooser::OfferOrbit(bool orbitKnown, bool stationKnown)
{
    const QList<int> chosen = Chosen();
    {
        const QSignalBlocker quiet(this);
        orbitGroup_->setHidden(!orbitKnown);
        for (int field = FIRST_ORBIT_FIELD; field < FIRST_ORBIT_FIELD + ORBIT_FIELD_COUNT; ++field) {
            // Fields that need a station stay hidden without one. Every field no longer offered is
            // unchecked, so it does not come back checked when shown again.
            items_[field]->setHidden(NeedsStation(static_cast<OrbitField>(field - FIRST_ORBIT_FIELD)) && !stationKnown);
            if (!IsOffered(field))
                items_[field]->setCheckState(0, Qt::Unchecked);
        }
    }
    if (Chosen() != chosen)
        emit ChosenChanged();
}

void HistoryFieldChooser::Choose(const QList<int>& fields)
{
    // Sets every field, unchecking all the others, without emitting ChosenChanged; then scrolls to
    // the first field given.
    const QSignalBlocker quiet(this);
    for (int field = 0; field < items_.size(); ++field)
        items_[field]->setCheckState(0, fields.contains(field) ? Qt::Checked : Qt::Unchecked);
    if (!fields.isEmpty())
        scrollToItem(items_[fields.first()]);
}
