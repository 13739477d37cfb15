#include "ui/history/HistoryFieldChooser.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include "core/BeaconFormat.h"

namespace {

bool isFlag(int field)
{
    return BeaconFormat::FIELDS[static_cast<std::size_t>(field)].bit >= 0;
}

int byteOf(int field)
{
    return BeaconFormat::FIELDS[static_cast<std::size_t>(field)].byte;
}

QString groupName(int first, int last)
{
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
        while (last + 1 < FIELD_COUNT && isFlag(last + 1) == isFlag(first) && (!isFlag(first) || byteOf(last + 1) == byteOf(first)))
            ++last;
        auto* group = new QTreeWidgetItem(this, {groupName(first, last)});
        group->setFlags(Qt::ItemIsEnabled);
        for (int field = first; field <= last; ++field) {
            const QString unit = FieldUnit(field);
            auto* item = new QTreeWidgetItem(group, {unit.isEmpty() ? FieldCaption(field)
                                                                    : QStringLiteral("%1 (%2)").arg(FieldCaption(field), unit)});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setData(0, Qt::UserRole, field);
            items_ << item;
        }
        first = last + 1;
    }
    expandAll();
    connect(this, &QTreeWidget::itemChanged, this, [this] { emit ChosenChanged(); });
}

QList<int> HistoryFieldChooser::Chosen() const
{
    QList<int> fields;
    for (int field = 0; field < FIELD_COUNT; ++field) {
        if (items_[field]->checkState(0) == Qt::Checked)
            fields << field;
    }
    return fields;
}

void HistoryFieldChooser::Choose(const QList<int>& fields)
{
    const QSignalBlocker quiet(this);
    for (int field = 0; field < FIELD_COUNT; ++field)
        items_[field]->setCheckState(0, fields.contains(field) ? Qt::Checked : Qt::Unchecked);
    if (!fields.isEmpty())
        scrollToItem(items_[fields.first()]);
}
