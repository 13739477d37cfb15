/*
 * Edits the limits file as a table with one row per field. The constructor makes the file if it is
 * missing, reads it, shows its problems, fills each row and sizes the columns with fitTable. On OK
 * or Apply, editedLimits turns each row back into the file's own lines, a "[column]" header then
 * key=value lines, and parses them with ParseLimits, so a cell passes only if the file reader
 * would take it. apply then merges the limits into the file's current text with LimitsTextWith,
 * writes it with SaveWhole, rereads the written text's problems and emits Applied.
 */
#include "ui/LimitsDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/BeaconFormat.h"
#include "core/FieldColumns.h"
#include "export/SavedFile.h"
#include "limits/LimitsFile.h"
#include "ui/PlainLabel.h"

namespace {

// The number columns, in the file's order, with their keys and their limits.
struct NumberCell {
    LimitsDialog::Column column;
    const char* key;
    // A pointer to the FieldLimits member this column shows, so one loop both fills and reads all
    // four number columns.
    std::optional<double> FieldLimits::*limit;
};
// The same list drives fillRow and editedLimits, so a column's key and member stay paired in both
// directions.
constexpr NumberCell NUMBER_CELLS[] = {
    {LimitsDialog::RedLowColumn, "red_low", &FieldLimits::redLow},
    {LimitsDialog::YellowLowColumn, "yellow_low", &FieldLimits::yellowLow},
    {LimitsDialog::YellowHighColumn, "yellow_high", &FieldLimits::yellowHigh},
    {LimitsDialog::RedHighColumn, "red_high", &FieldLimits::redHigh},
};

bool shownAsWords(int field)
{
    return !BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words.empty();
}

QString captionWithUnit(int field)
{
    const QString unit = FieldUnit(field);
    // With caption "Temp" and unit "C" this gives "Temp (C)"; an empty unit leaves the bare
    // caption.
    return unit.isEmpty() ? FieldCaption(field) : QStringLiteral("%1 (%2)").arg(FieldCaption(field), unit);
}

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Leaving out ItemIsEditable keeps the caption and check cells from being typed into.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// A check box per word of the field, each named as its word, after `colour`; two words to a
// line keep the cell as narrow as a pair of number cells.
QWidget* wordChoice(int field, const QString& colour, const QStringList& chosen)
{
    auto* cell = new QWidget;
    auto* grid = new QGridLayout(cell);
    grid->setContentsMargins(4, 0, 4, 0);
    // The colour's caption sits in column 0; the word boxes fill columns 1 and 2.
    grid->addWidget(NewPlainLabel(cell, colour + u':'), 0, 0);
    int placed = 0;
    for (const std::string_view word : BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words) {
        const QString text = QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
        auto* box = new QCheckBox(text, cell);
        box->setObjectName(text);
        box->setChecked(chosen.contains(text));
        // Two boxes per grid row: the third word (placed 2) goes to row 1, column 1, the fourth to
        // row 1, column 2.
        grid->addWidget(box, placed / 2, 1 + placed % 2);
        ++placed;
    }
    // Stretching the empty column 3 keeps the boxes packed to the left instead of spread over the
    // cell's width.
    grid->setColumnStretch(3, 1);
    return cell;
}

// The words ticked; a box's word is its object name, as a style may add a shortcut mark to its text.
QString chosenWords(const QWidget* cell)
{
    QStringList chosen;
    for (const QCheckBox* box : cell->findChildren<QCheckBox*>()) {
        if (box->isChecked())
            chosen << box->objectName();
    }
    // Ticked words joined by commas, e.g. "A,C"; with none ticked the text is empty and
    // RowLines::Add writes no line for it.
    return chosen.join(u',');
}

QString numberText(const std::optional<double>& value)
{
    // The shortest text that reads back as the same double, so 0.1 shows as "0.1"; no limit shows
    // as an empty cell.
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

// The file's numbers have a decimal point; one typed with the user's own separator is taken too.
QString withDecimalPoint(QString typed)
{
    const QString separator = QLocale().decimalPoint();
    // With a comma separator, "3,5" becomes "3.5"; text that already holds a point is left as
    // typed.
    if (separator != QStringLiteral(".") && !typed.contains(u'.'))
        typed.replace(separator, QStringLiteral("."));
    return typed;
}

// A row as the lines of the limits file that would set it, with the column each line comes from.
struct RowLines {
    QStringList lines;
    QList<int> columns;

    // A cell's key line; none for an empty cell, which sets nothing. A pasted line break
    // becomes a blank, so that a cell stays one line.
    void Add(const char* key, const QString& value, int column)
    {
        // simplified() turns every run of whitespace, line breaks included, into one blank and
        // trims the ends.
        const QString oneLine = value.simplified();
        if (oneLine.isEmpty())
            return;
        lines << QLatin1String(key) + u'=' + oneLine;
        // columns runs parallel to lines, so a problem's line number leads back to the cell it
        // came from.
        columns << column;
    }
};

} // namespace

LimitsDialog::LimitsDialog(QString limitsFile, QWidget* parent)
    : QDialog(parent), limitsFile_(std::move(limitsFile)), fileProblems_(NewPlainLabel(this)),
      table_(new QTableWidget(FIELD_COUNT, ColumnCount, this)), problem_(NewWarningLabel(this, "problemLabel"))
{
    setObjectName(QStringLiteral("limitsDialog"));
    setWindowTitle(QStringLiteral("Limits"));
    QString why;
    // A file that cannot be made is named but the dialog still opens; ReadLimits then reads
    // whatever is there.
    if (!MakeLimitsFileIfMissing(limitsFile_, why))
        problem_->setText(QStringLiteral("could not make %1: %2").arg(limitsFile_, why));
    const Limits limits = ReadLimits(limitsFile_);
    fileProblems_->setObjectName(QStringLiteral("fileProblemsLabel"));
    fileProblems_->setWordWrap(true);
    showFileProblems(limits.problems);

    table_->setObjectName(QStringLiteral("limitsTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Red low"), QStringLiteral("Yellow low"),
                                       QStringLiteral("Yellow high"), QStringLiteral("Red high"),
                                       QStringLiteral("Persistence"), QStringLiteral("Enabled")});
    table_->verticalHeader()->hide();
    // One cell at a time, so editedLimits can select the exact cell a problem comes from.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int field = 0; field < FIELD_COUNT; ++field)
        fillRow(field, limits.fields[static_cast<std::size_t>(field)]);
    fitTable();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply())
            accept();
    });
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &LimitsDialog::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    QLabel* where = NewPlainLabel(this, QStringLiteral("Saved in %1").arg(limitsFile_));
    where->setObjectName(QStringLiteral("limitsFileLabel"));
    layout->addWidget(where);
    layout->addWidget(fileProblems_);
    layout->addWidget(table_);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    // Width from the layout's hint, which includes the table's minimum width set by fitTable; the
    // height is fixed at 640.
    resize(sizeHint().width(), 640);
}

void LimitsDialog::fillRow(int field, const FieldLimits& limits)
{
    table_->setItem(field, FieldColumn, readOnlyItem(captionWithUnit(field)));
    if (shownAsWords(field)) {
        // RedWordsColumn equals RedLowColumn, so this span covers the red low and yellow low
        // columns; the yellow words span the two high columns.
        table_->setSpan(field, RedWordsColumn, 1, 2);
        table_->setCellWidget(field, RedWordsColumn, wordChoice(field, QStringLiteral("Red"), limits.redWords));
        table_->setSpan(field, YellowWordsColumn, 1, 2);
        table_->setCellWidget(field, YellowWordsColumn, wordChoice(field, QStringLiteral("Yellow"), limits.yellowWords));
    } else {
        for (const NumberCell& cell : NUMBER_CELLS)
            table_->setItem(field, cell.column, new QTableWidgetItem(numberText(limits.*cell.limit)));
    }
    table_->setItem(field, PersistenceColumn, new QTableWidgetItem(QString::number(limits.persistence)));
    QTableWidgetItem* enabled = readOnlyItem({});
    // The check box is made checkable while its text stays read-only.
    enabled->setFlags(enabled->flags() | Qt::ItemIsUserCheckable);
    enabled->setCheckState(limits.enabled ? Qt::Checked : Qt::Unchecked);
    table_->setItem(field, EnabledColumn, enabled);
}

void LimitsDialog::fitTable()
{
    // Item columns size themselves here; the word cells are widgets spanning two columns, whose
    // width is made to fit in the loop below.
    table_->resizeColumnsToContents();
    for (const int first : {RedWordsColumn, YellowWordsColumn}) {
        int needed = 0;
        for (int field = 0; field < FIELD_COUNT; ++field) {
            if (const QWidget* cell = table_->cellWidget(field, first)) {
                needed = std::max(needed, cell->sizeHint().width());
                // Rows only grow, so a row with several lines of word boxes gets the height they
                // need.
                table_->setRowHeight(field, std::max(table_->rowHeight(field), cell->sizeHint().height()));
            }
        }
        const int missing = needed - table_->columnWidth(first) - table_->columnWidth(first + 1);
        if (missing > 0) {
            // The shortfall is split over both columns, the odd pixel to the second: 7 missing
            // gives 3 and 4.
            table_->setColumnWidth(first, table_->columnWidth(first) + missing / 2);
            table_->setColumnWidth(first + 1, table_->columnWidth(first + 1) + missing - missing / 2);
        }
    }
    // Header length plus the frame on both sides plus a vertical scroll bar's width, so every
    // column shows without a horizontal scroll bar.
    table_->setMinimumWidth(table_->horizontalHeader()->length() + 2 * table_->frameWidth()
                            + table_->verticalScrollBar()->sizeHint().width());
}

std::optional<FieldLimitSet> LimitsDialog::editedLimits()
{
    FieldLimitSet fields;
    for (int field = 0; field < FIELD_COUNT; ++field) {
        RowLines row{{QLatin1Char('[') + FieldColumns()[static_cast<std::size_t>(field)] + QLatin1Char(']')}, {FieldColumn}};
        if (shownAsWords(field)) {
            row.Add("red", chosenWords(table_->cellWidget(field, RedWordsColumn)), RedWordsColumn);
            row.Add("yellow", chosenWords(table_->cellWidget(field, YellowWordsColumn)), YellowWordsColumn);
        } else {
            for (const NumberCell& cell : NUMBER_CELLS)
                row.Add(cell.key, withDecimalPoint(table_->item(field, cell.column)->text()), cell.column);
        }
        row.Add("persistence", table_->item(field, PersistenceColumn)->text(), PersistenceColumn);
        // Each row is parsed on its own; an empty path is passed, as there is no file behind these
        // lines.
        const Limits read = ParseLimits(row.lines.join(u'\n').toUtf8(), QString());
        if (!read.problems.isEmpty()) {
            const LimitsProblem& first = read.problems.front();
            problem_->setText(QStringLiteral("%1: %2").arg(FieldCaption(field), first.why));
            table_->setCurrentCell(field, row.columns[first.line - 1]);
            table_->setFocus();
            // Checking stops at the first refused row; later rows are not checked until it passes.
            return std::nullopt;
        }
        FieldLimits& limits = fields[static_cast<std::size_t>(field)];
        limits = read.fields[static_cast<std::size_t>(field)];
        // Enabled comes from the check box, not from the parsed lines, which carry no enabled key.
        limits.enabled = table_->item(field, EnabledColumn)->checkState() == Qt::Checked;
    }
    return fields;
}

bool LimitsDialog::apply()
{
    const std::optional<FieldLimitSet> fields = editedLimits();
    if (!fields)
        return false;
    QByteArray original;
    // A missing file leaves the original text empty, so LimitsTextWith builds the text from the
    // limits alone.
    if (QFile file(limitsFile_); file.exists()) {
        // An existing file that cannot be read stops the write, so its comments and order are not
        // replaced by a text built without them.
        if (!file.open(QIODevice::ReadOnly)) {
            problem_->setText(QStringLiteral("could not read %1: %2").arg(limitsFile_, file.errorString()));
            return false;
        }
        original = file.readAll();
    }
    const QByteArray text = LimitsTextWith(original, *fields);
    const ExportResult written = SaveWhole(limitsFile_, text);
    if (!written.written) {
        problem_->setText(written.StatusText());
        return false;
    }
    problem_->clear();
    // Problems are reread from the text just written, so the label shows what the file now holds,
    // not what it held when the dialog opened.
    showFileProblems(ParseLimits(text, limitsFile_).problems);
    emit Applied(*fields);
    return true;
}

void LimitsDialog::showFileProblems(const QList<LimitsProblem>& problems)
{
    QStringList lines;
    for (const LimitsProblem& problem : problems)
        lines << problem.Text();
    fileProblems_->setText(lines.join(u'\n'));
    // The label is hidden when there are no problems, so it takes no room in the layout.
    fileProblems_->setVisible(!lines.isEmpty());
}
