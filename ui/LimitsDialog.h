#pragma once

#include <optional>

#include <QDialog>
#include <QList>
#include <QString>

#include "limits/FieldLimits.h"

class QLabel;
class QTableWidget;
struct LimitsProblem;

// "Limits...": the limits file as a table, a row per field in field order: the red and
// yellow limits in the field's unit (an empty cell sets none), the persistence and whether
// the limits are enabled; a field shown as words has a check box per word for red and for
// yellow instead. OK and Apply check every row with the limits file's own reader, so the
// dialog takes exactly what the file would, then write the file whole or not at all,
// keeping its comments and order, and send the limits to the window. A cell the file would
// refuse, or a file that cannot be written, is named in the dialog, which then stays open
// and changes nothing.
class LimitsDialog : public QDialog {
    Q_OBJECT
public:
    enum Column {
        FieldColumn,
        RedLowColumn,
        YellowLowColumn,
        YellowHighColumn,
        RedHighColumn,
        PersistenceColumn,
        EnabledColumn,
        ColumnCount,
        // A field shown as words: its red words over the two low columns, its yellow words
        // over the two high ones.
        RedWordsColumn = RedLowColumn,
        YellowWordsColumn = YellowHighColumn,
    };

    // Makes the file with the defaults where there is none.
    explicit LimitsDialog(QString limitsFile, QWidget* parent = nullptr);

signals:
    // The limits file has been written with `fields`.
    void Applied(const FieldLimitSet& fields);

private:
    void fillRow(int field, const FieldLimits& limits);
    // Every column as wide as its cells, the word cells spread over two, and the table wide
    // enough for all of them.
    void fitTable();
    // Every row's limits; none where a cell holds what the file would refuse, which is then
    // named and selected.
    std::optional<FieldLimitSet> editedLimits();
    // Whether the file has been written and the limits sent.
    bool apply();
    void showFileProblems(const QList<LimitsProblem>& problems);

    QString limitsFile_;
    QLabel* fileProblems_;
    QTableWidget* table_;
    QLabel* problem_;
};
