/*
 * Tests the limits dialog against a limits file in a temporary folder. open builds and shows a
 * dialog on a path and records each set of limits it emits through Applied in `applied`. The other
 * helpers reach a table cell by section name, because a field's row is its field index. Words
 * columns hold one checkbox per word inside a cell widget. press clicks a standard button of the
 * dialog's button box. expectWriteRefused is shared by the three tests whose writes fail: it
 * checks that the file, the dialog and `applied` are left as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "limits/LimitsFile.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/SmallDisk.h"
#include "ui/LimitsDialog.h"

namespace {

using Column = LimitsDialog::Column;

// Holds # and ; comments, blank lines and sections out of field order, so a written file compared
// against it shows whether untouched lines and their order stay.
const QByteArray ORIGINAL = "# team limits\n"
                            "[battery_volt]\n"
                            "# the battery's own\n"
                            "yellow_low=7\n"
                            "\n"
                            "[operation_mode]\n"
                            "red=SAFE\n"
                            "\n"
                            "; warm enough\n"
                            "[battery_temp]\n"
                            "red_high=50\n";

int row(const char* section)
{
    // The row of a section is its field index; the table has FIELD_COUNT rows in field order.
    return FieldOfSection(QLatin1String(section));
}

class LimitsDialogTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("vornak-limits.ini")); }

    // The dialog on the file at `file`, shown, with what it applies recorded.
    std::unique_ptr<LimitsDialog> open(const QString& file)
    {
        auto dialog = std::make_unique<LimitsDialog>(file);
        // Each emission is copied into `applied`; a test that expects nothing written checks that
        // it stays empty.
        QObject::connect(dialog.get(), &LimitsDialog::Applied, [this](const FieldLimitSet& fields) { applied.push_back(fields); });
        dialog->show();
        return dialog;
    }

    static QTableWidget* table(const LimitsDialog& dialog) { return dialog.findChild<QTableWidget*>(QStringLiteral("limitsTable")); }
    static QString cell(const LimitsDialog& dialog, const char* section, Column column)
    {
        return table(dialog)->item(row(section), column)->text();
    }
    static void type(const LimitsDialog& dialog, const char* section, Column column, const QString& text)
    {
        // Setting the item's text stands for the user's edit; the dialog reads cells only when a
        // button is pressed.
        table(dialog)->item(row(section), column)->setText(text);
    }
    static QCheckBox* word(const LimitsDialog& dialog, const char* section, Column column, const char* name)
    {
        // In a words column each word is a checkbox named by the word, so a word the field lacks
        // finds nothing.
        return table(dialog)->cellWidget(row(section), column)->findChild<QCheckBox*>(QLatin1String(name));
    }
    static QStringList words(const LimitsDialog& dialog, const char* section, Column column)
    {
        QStringList offered;
        for (const QCheckBox* box : table(dialog)->cellWidget(row(section), column)->findChildren<QCheckBox*>())
            offered << box->text();
        return offered;
    }
    static void press(const LimitsDialog& dialog, QDialogButtonBox::StandardButton button)
    {
        // The dialog has a single button box, so findChild with no name finds it.
        dialog.findChild<QDialogButtonBox*>()->button(button)->click();
    }
    static QLabel* label(const LimitsDialog& dialog, const char* name) { return dialog.findChild<QLabel*>(QLatin1String(name)); }
    static QString problem(const LimitsDialog& dialog) { return label(dialog, "problemLabel")->text(); }

    // Edits a limit of the file at `file`, then presses OK and Apply, each inside
    // `unwritable`: both name the file, and the file, the dialog and the window stay as they were.
    void expectWriteRefused(const QString& file, const std::function<void(const std::function<void()>& press)>& unwritable)
    {
        const auto dialog = open(file);
        type(*dialog, "battery_volt", LimitsDialog::RedLowColumn, QStringLiteral("6.6"));
        // Both buttons are pressed on the same dialog: a refused OK leaves it open, so Apply is
        // then tried with the same edit.
        for (const auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Apply}) {
            // The unwritable condition wraps only the press, so it is in force while the dialog
            // writes and gone when the file is read back.
            unwritable([&] { press(*dialog, button); });
            EXPECT_TRUE(dialog->isVisible()) << button;
            EXPECT_TRUE(problem(*dialog).startsWith(QStringLiteral("could not write %1: ").arg(file))) << problem(*dialog).toStdString();
        }
        // Compared byte for byte, so even a partial write fails the test.
        EXPECT_EQ(contents(file), ORIGINAL);
        EXPECT_TRUE(applied.empty());
    }

    QTemporaryDir folder;
    std::vector<FieldLimitSet> applied;
};

// Each field is a row in field order, as the file sets it; a field shown as words offers its
// own words and no others, so a word the field does not have cannot be chosen.
TEST_F(LimitsDialogTest, ShowsEveryFieldAsTheFileSetsIt)
{
    ASSERT_TRUE(writeFile(path(), ORIGINAL));
    const auto dialog = open(path());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Limits"));
    QTableWidget* rows = table(*dialog);
    // Every field gets a row even when the file has no section for it.
    ASSERT_EQ(rows->rowCount(), FIELD_COUNT);
    QStringList headers;
    for (int column = 0; column < rows->columnCount(); ++column)
        headers << rows->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, (QStringList{"Field", "Red low", "Yellow low", "Yellow high", "Red high", "Persistence", "Enabled"}));
    for (int field = 0; field < FIELD_COUNT; ++field) {
        const QTableWidgetItem* name = rows->item(field, LimitsDialog::FieldColumn);
        EXPECT_TRUE(name->text().startsWith(FieldCaption(field))) << field;
        EXPECT_FALSE(name->flags() & Qt::ItemIsEditable) << field;
        // ORIGINAL sets no enabled key, so each field shows as enabled.
        EXPECT_EQ(rows->item(field, LimitsDialog::EnabledColumn)->checkState(), Qt::Checked) << field;
    }
    EXPECT_EQ(cell(*dialog, "battery_volt", LimitsDialog::FieldColumn), QStringLiteral("Battery Volt (V)"));
    EXPECT_EQ(cell(*dialog, "operation_mode", LimitsDialog::FieldColumn), QStringLiteral("Operation Mode"));
    // A limit the file does not set shows as an empty cell, not as 0.
    EXPECT_EQ(cell(*dialog, "battery_volt", LimitsDialog::RedLowColumn), QString());
    EXPECT_EQ(cell(*dialog, "battery_volt", LimitsDialog::YellowLowColumn), QStringLiteral("7"));
    EXPECT_EQ(cell(*dialog, "battery_temp", LimitsDialog::RedHighColumn), QStringLiteral("50"));
    // battery_temp sets no persistence, yet the cell shows 1.
    EXPECT_EQ(cell(*dialog, "battery_temp", LimitsDialog::PersistenceColumn), QStringLiteral("1"));

    const QStringList modes{"SAFE", "INIT", "NOMINAL", "RECOVERY"};
    EXPECT_EQ(words(*dialog, "operation_mode", LimitsDialog::RedWordsColumn), modes);
    EXPECT_EQ(words(*dialog, "operation_mode", LimitsDialog::YellowWordsColumn), modes);
    EXPECT_EQ(words(*dialog, "eps_rcb", LimitsDialog::RedWordsColumn), (QStringList{"OFF", "ON"}));
    EXPECT_EQ(words(*dialog, "error_obc", LimitsDialog::YellowWordsColumn), (QStringList{"NO", "ERROR"}));
    EXPECT_TRUE(word(*dialog, "operation_mode", LimitsDialog::RedWordsColumn, "SAFE")->isChecked());
    // The file sets red=SAFE only, so SAFE is unchecked among the yellow words.
    EXPECT_FALSE(word(*dialog, "operation_mode", LimitsDialog::YellowWordsColumn, "SAFE")->isChecked());
    EXPECT_FALSE(label(*dialog, "fileProblemsLabel")->isVisibleTo(dialog.get())) << "a file without problems has none to name";
}

// The file is made with the defaults on first use, which the table then shows; where it cannot
// be made, the dialog says so and shows no limits.
TEST_F(LimitsDialogTest, AMissingFileIsMadeOrNamedWhereItCannotBe)
{
    const auto made = open(path());
    // Opening a missing file writes the default text to it at once, before any button is pressed.
    EXPECT_EQ(contents(path()), DefaultLimitsText());
    EXPECT_TRUE(word(*made, "operation_mode", LimitsDialog::RedWordsColumn, "SAFE")->isChecked());
    EXPECT_TRUE(word(*made, "error_obc", LimitsDialog::RedWordsColumn, "ERROR")->isChecked());
    EXPECT_EQ(problem(*made), QString());

    const QString underAFile = folder.filePath(QStringLiteral("a-file/vornak-limits.ini"));
    // A plain file named a-file stands where a folder is needed, so the limits file under it
    // cannot be made.
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("a-file")), "not a folder\n"));
    const auto refused = open(underAFile);
    EXPECT_TRUE(problem(*refused).startsWith(QStringLiteral("could not make %1: ").arg(underAFile))) << problem(*refused).toStdString();
    // The table still has every row; only the defaults are left unchecked.
    EXPECT_EQ(table(*refused)->rowCount(), FIELD_COUNT);
    EXPECT_FALSE(word(*refused, "operation_mode", LimitsDialog::RedWordsColumn, "SAFE")->isChecked());
}

// OK writes the file as it was with the edits in it: comments, sections and their order
// stay, a changed key stays in place, a new one joins its section; the window is sent the
// very limits the file now sets, and the dialog closes.
TEST_F(LimitsDialogTest, OkWritesTheEditsIntoTheFileAsItWasAndAppliesThem)
{
    ASSERT_TRUE(writeFile(path(), ORIGINAL));
    const auto dialog = open(path());
    type(*dialog, "battery_volt", LimitsDialog::RedLowColumn, QStringLiteral("6.6"));
    word(*dialog, "operation_mode", LimitsDialog::YellowWordsColumn, "INIT")->setChecked(true);
    word(*dialog, "operation_mode", LimitsDialog::YellowWordsColumn, "RECOVERY")->setChecked(true);
    table(*dialog)->item(row("battery_temp"), LimitsDialog::EnabledColumn)->setCheckState(Qt::Unchecked);
    type(*dialog, "obc_temp", LimitsDialog::PersistenceColumn, QStringLiteral("3"));
    press(*dialog, QDialogButtonBox::Ok);

    EXPECT_FALSE(dialog->isVisible()) << problem(*dialog).toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // red_low joins its section after yellow_low, yellow after red, and enabled=NO after red_high.
    // The new section [obc_temp] goes at the end after a blank line. Comments and blank lines stay
    // where they were.
    EXPECT_EQ(contents(path()), "# team limits\n"
                                "[battery_volt]\n"
                                "# the battery's own\n"
                                "yellow_low=7\n"
                                "red_low=6.6\n"
                                "\n"
                                "[operation_mode]\n"
                                "red=SAFE\n"
                                "yellow=INIT,RECOVERY\n"
                                "\n"
                                "; warm enough\n"
                                "[battery_temp]\n"
                                "red_high=50\n"
                                "enabled=NO\n"
                                "\n"
                                "[obc_temp]\n"
                                "persistence=3\n");
    // Value-initialized, so every field not edited or set in the file keeps its defaults, as
    // ReadLimits gives them.
    FieldLimitSet expected{};
    FieldLimits& volts = expected[static_cast<std::size_t>(row("battery_volt"))];
    volts.redLow = 6.6;
    volts.yellowLow = 7;
    FieldLimits& mode = expected[static_cast<std::size_t>(row("operation_mode"))];
    mode.redWords = QStringList{"SAFE"};
    mode.yellowWords = QStringList{"INIT", "RECOVERY"};
    FieldLimits& batteryTemp = expected[static_cast<std::size_t>(row("battery_temp"))];
    batteryTemp.redHigh = 50;
    batteryTemp.enabled = false;
    expected[static_cast<std::size_t>(row("obc_temp"))].persistence = 3;
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_TRUE(applied.front() == expected);
    // Reading the written file back gives exactly the limits that were applied.
    EXPECT_TRUE(ReadLimits(path()).fields == expected);
}

// Apply writes and applies as OK does but leaves the dialog open, which then names the
// problems of the file as it is now: the refused line it had is gone. An emptied cell sets
// no limit, and its line goes.
TEST_F(LimitsDialogTest, ApplyWritesAndStaysOpenAndAnEmptiedCellUnsetsItsLimit)
{
    // red_low=low is a line the file refuses, so the dialog opens naming a problem.
    ASSERT_TRUE(writeFile(path(), "[battery_volt]\nred_low=low\n"));
    const auto dialog = open(path());
    QLabel* fileProblems = label(*dialog, "fileProblemsLabel");
    EXPECT_TRUE(fileProblems->isVisibleTo(dialog.get()));
    type(*dialog, "battery_volt", LimitsDialog::RedHighColumn, QStringLiteral("9"));
    press(*dialog, QDialogButtonBox::Apply);

    EXPECT_TRUE(dialog->isVisible());
    // The refused red_low line is not written back; only the newly set red_high is.
    EXPECT_EQ(contents(path()), "[battery_volt]\nred_high=9\n");
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied.back()[static_cast<std::size_t>(row("battery_volt"))].redHigh, 9.0);
    // The problems label now reflects the rewritten file, which has none.
    EXPECT_FALSE(fileProblems->isVisibleTo(dialog.get())) << fileProblems->text().toStdString();

    // A cell holding only a space counts as emptied: the red_high line goes and the section header
    // stays.
    type(*dialog, "battery_volt", LimitsDialog::RedHighColumn, QStringLiteral(" "));
    press(*dialog, QDialogButtonBox::Ok);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(contents(path()), "[battery_volt]\n");
    ASSERT_EQ(applied.size(), 2U);
    // With nothing set the applied limits equal a default-valued set.
    EXPECT_TRUE(applied.back() == FieldLimitSet{});
}

TEST_F(LimitsDialogTest, CancelWritesAndAppliesNothing)
{
    ASSERT_TRUE(writeFile(path(), ORIGINAL));
    const auto dialog = open(path());
    type(*dialog, "battery_volt", LimitsDialog::RedLowColumn, QStringLiteral("6.6"));
    press(*dialog, QDialogButtonBox::Cancel);
    // Cancel gives Rejected, and neither the file nor `applied` changes.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(contents(path()), ORIGINAL);
    EXPECT_TRUE(applied.empty());
}

// The file's numbers have a decimal point; the user's own decimal separator is taken too.
TEST_F(LimitsDialogTest, ANumberInTheUsersOwnDecimalSeparatorIsTaken)
{
    struct GermanNumbers {
        const QLocale before;
        // before is initialized with the current default locale before this body replaces it with
        // German, and the destructor puts it back even when an assertion returns early.
        GermanNumbers() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~GermanNumbers() { QLocale::setDefault(before); }
    } german;
    // Each pass rewrites ORIGINAL and opens a fresh dialog. The comma form and the point form are
    // both taken, and both are written as 6.6.
    for (const char* typed : {"6,6", "6.6"}) {
        ASSERT_TRUE(writeFile(path(), ORIGINAL));
        const auto dialog = open(path());
        type(*dialog, "battery_volt", LimitsDialog::RedLowColumn, QLatin1String(typed));
        press(*dialog, QDialogButtonBox::Ok);
        EXPECT_FALSE(dialog->isVisible()) << typed << ": " << problem(*dialog).toStdString();
        EXPECT_TRUE(contents(path()).contains("yellow_low=7\nred_low=6.6\n")) << typed;
    }
    // One Applied per pass, so two in all.
    ASSERT_EQ(applied.size(), 2U);
    EXPECT_EQ(applied.back()[static_cast<std::size_t>(row("battery_volt"))].redLow, 6.6);
}

// A cell the file would refuse is named with its field and why, and selected; nothing is
// written or applied, and the dialog stays open, for OK and Apply alike.
TEST_F(LimitsDialogTest, ABadCellIsNamedAndSelectedAndNothingIsWritten)
{
    using enum LimitsDialog::Column;
    struct BadCell {
        const char* section;
        Column typedIn;
        const char* typed;
        const char* named;
        Column selected;
    };
    // inf, nan and -1e999, which overflows a double, are all named as not numbers. The typed line
    // break shows as a space in the message, and the file is left unchanged. battery_volt has
    // yellow_low=7, so yellow_high=6.9 is out of order. battery_temp has red_high=50, so
    // yellow_high=60 makes red_high the limit named and selected. Persistence must be a whole
    // number of 1 or more.
    const BadCell cases[] = {
        {"battery_volt", RedLowColumn, "six", "Battery Volt: red_low is not a number: six", RedLowColumn},
        {"battery_volt", RedHighColumn, "inf", "Battery Volt: red_high is not a number: inf", RedHighColumn},
        {"battery_temp", YellowLowColumn, "nan", "Battery Temp: yellow_low is not a number: nan", YellowLowColumn},
        {"battery_temp", RedLowColumn, "-1e999", "Battery Temp: red_low is not a number: -1e999", RedLowColumn},
        {"battery_volt", RedLowColumn, "6.6\nred_high=1", "Battery Volt: red_low is not a number: 6.6 red_high=1", RedLowColumn},
        {"battery_volt", YellowHighColumn, "6.9",
         "Battery Volt: yellow_high=6.9 is out of order: red_low <= yellow_low <= yellow_high <= red_high", YellowHighColumn},
        // The limit found out of order is the later one.
        {"battery_temp", YellowHighColumn, "60",
         "Battery Temp: red_high=50 is out of order: red_low <= yellow_low <= yellow_high <= red_high", RedHighColumn},
        {"battery_volt", PersistenceColumn, "0", "Battery Volt: persistence is a number of records, 1 or more: 0", PersistenceColumn},
        {"operation_mode", PersistenceColumn, "-2", "Operation Mode: persistence is a number of records, 1 or more: -2",
         PersistenceColumn},
        {"battery_temp", PersistenceColumn, "2.5", "Battery Temp: persistence is a number of records, 1 or more: 2.5",
         PersistenceColumn},
    };
    // Written once: a refused press writes nothing, so every case starts from ORIGINAL.
    ASSERT_TRUE(writeFile(path(), ORIGINAL));
    for (const BadCell& bad : cases) {
        for (const auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Apply}) {
            // A fresh dialog for each case and button keeps earlier edits from carrying over.
            const auto dialog = open(path());
            type(*dialog, bad.section, bad.typedIn, QString::fromUtf8(bad.typed));
            press(*dialog, button);
            EXPECT_TRUE(dialog->isVisible()) << bad.typed;
            EXPECT_EQ(problem(*dialog), QString::fromUtf8(bad.named)) << bad.typed;
            // Plain text, so any markup typed into a cell is shown as typed.
            EXPECT_EQ(label(*dialog, "problemLabel")->textFormat(), Qt::PlainText);
            // The bad cell is made current, so the user lands on it.
            EXPECT_EQ(table(*dialog)->currentRow(), row(bad.section)) << bad.typed;
            EXPECT_EQ(table(*dialog)->currentColumn(), bad.selected) << bad.typed;
        }
    }
    EXPECT_EQ(contents(path()), ORIGINAL);
    EXPECT_TRUE(applied.empty());
}

TEST_F(LimitsDialogTest, AFileInAReadOnlyFolderIsNamed)
{
    const QString readOnly = folder.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    const QString file = QDir(readOnly).filePath(QStringLiteral("vornak-limits.ini"));
    ASSERT_TRUE(writeFile(file, ORIGINAL));
    // The folder keeps only read and search for its owner, so nothing in it can be created or
    // renamed.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // If the folder is still writable (as for root), write access is given back so the temporary
    // folder can be removed, and the test is skipped.
    if (QFileInfo(readOnly).isWritable()) {
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions stop no write here (root): the read-only disk and the full disk stand for it";
    }
    expectWriteRefused(file, [](const std::function<void()>& press) { press(); });
    // Gives write access back so QTemporaryDir can remove the folder.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(LimitsDialogTest, AFileOnAReadOnlyDiskIsNamed)
{
    // A 64 * 1024 disk image; the test is skipped where it cannot be mounted.
    SmallDisk disk(64 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString file = disk.FilePath(QStringLiteral("vornak-limits.ini"));
    ASSERT_TRUE(writeFile(file, ORIGINAL));
    // The file is written first, then the whole disk is made read-only.
    ASSERT_TRUE(disk.MakeReadOnly());
    expectWriteRefused(file, [](const std::function<void()>& press) { press(); });
}

TEST_F(LimitsDialogTest, AFileOnAFullDiskIsNamed)
{
    ASSERT_TRUE(writeFile(path(), ORIGINAL));
    expectWriteRefused(path(), [](const std::function<void()>& press) {
        // The limit lives only for the press, inside this lambda; the test's own reads after it
        // are not limited.
        const FileSizeLimit full(20);
        ASSERT_TRUE(full.IsActive());
        press();
    });
}

// The lines the file cannot use are named once each, with file and line, above the table
// and as typed: markup in them is text.
TEST_F(LimitsDialogTest, TheFilesProblemsAreShownAsPlainTextAboveTheTable)
{
    ASSERT_TRUE(writeFile(path(), "[battery_volt]\n"
                                  "red_low=<b>low</b>\n"
                                  "[<i>nowhere</i>]\n"
                                  "red_low=1\n"));
    const auto dialog = open(path());
    const QLabel* fileProblems = label(*dialog, "fileProblemsLabel");
    EXPECT_EQ(fileProblems->textFormat(), Qt::PlainText);
    // Each problem has its own line with the path and the line number, and the markup is kept as
    // typed.
    EXPECT_EQ(fileProblems->text(), QStringLiteral("%1, line 2: red_low is not a number: <b>low</b>\n"
                                                   "%1, line 3: no field is called [<i>nowhere</i>]; its lines are passed over")
                                        .arg(path()));
    EXPECT_TRUE(fileProblems->isVisible());
    // The label's bottom lies above the table's top, so the problems show above the table.
    EXPECT_LT(fileProblems->geometry().bottom(), table(*dialog)->geometry().top());
}

} // namespace
