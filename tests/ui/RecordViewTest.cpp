/*
 * Checks how RecordView fills the field grid's boxes and the time labels from decoded beacons.
 * Each value is formatted by its field's display class and the user's locale, a value without
 * listed text leaves its box as it was, and a position holding no counted record changes nothing.
 * Records are decoded through the fixture and shown by position starting at 1, either via
 * ShowRecord or the scroll bar. Their text is read back by the widgets' object names.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/FieldGrid.h"
#include "ui/RecordScrollBar.h"
#include "ui/RecordView.h"
#include "WindowFixture.h"

namespace {

// Grid boxes are named "fieldValue" followed by the field number.
QString box(const WindowFixture& f, int field)
{
    return f.child<QLineEdit>(QStringLiteral("fieldValue%1").arg(field))->text();
}

TEST(RecordView, ShowsEachFieldByItsDisplayClass)
{
    WindowFixture f;
    // Each pair sets one beacon byte; the checks read boxes by grid field number.
    f.decode(makeBeacon({{30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10}, {36, 2}, {37, 101},
                         {38, 128}, {45, 163}, {43, 0x21}, {54, 0x01}}),
             QStringLiteral("2022-01-26 19:39:39.123 UTC"));
    f.window->View().ShowRecord(1);
    EXPECT_EQ(box(f, 0), QStringLiteral("NOMINAL"));
    EXPECT_EQ(box(f, 1), QStringLiteral("8.05"));
    EXPECT_EQ(box(f, 2), QStringLiteral("7.87"));
    EXPECT_EQ(box(f, 3), QStringLiteral("0.00"));
    EXPECT_EQ(box(f, 14), QStringLiteral("-0.40"));
    EXPECT_EQ(box(f, 7), QStringLiteral("ON"));
    EXPECT_EQ(box(f, 8), QStringLiteral("OFF"));
    EXPECT_EQ(box(f, 66), QStringLiteral("ERROR"));
    EXPECT_EQ(box(f, 65), QStringLiteral("NO"));
    EXPECT_EQ(f.child<QLabel>("obcTimeLabel")->text(), QStringLiteral("OBC Time: 2022-07-08 19:03:44"));
    // The reception time is shown as it was given, milliseconds and UTC included, after "RX Time:
    // ".
    EXPECT_EQ(f.child<QLabel>("rxTimeLabel")->text(), QStringLiteral("RX Time: 2022-01-26 19:39:39.123 UTC"));
}

TEST(RecordView, MeasurementsUseTheUsersDecimalSeparator)
{
    WindowFixture f({}, commaLocale());
    f.decode(makeBeacon({{37, 100}, {41, 150}}));
    f.window->View().ShowRecord(1);
    // Under the comma locale, measurements use a comma where the point locale would show 8.00 and
    // 22.50.
    EXPECT_EQ(box(f, 1), QStringLiteral("8,00"));
    EXPECT_EQ(box(f, 5), QStringLiteral("22,50"));
}

TEST(RecordView, UnlistedValuesLeaveTheBoxAsItWas)
{
    WindowFixture f;
    f.decode(makeBeacon({{36, 3}}));
    // The second record's value has no listed text, so showing it keeps the first record's
    // RECOVERY.
    f.decode(makeBeacon({{36, 7}}));
    f.window->View().ShowRecord(1);
    EXPECT_EQ(box(f, 0), QStringLiteral("RECOVERY"));
    f.window->View().ShowRecord(2);
    EXPECT_EQ(box(f, 0), QStringLiteral("RECOVERY"));
    // Once the values are cleared, the same unlisted value leaves the box empty.
    f.window->Controls().grid->ClearValues();
    f.window->View().ShowRecord(2);
    EXPECT_TRUE(box(f, 0).isEmpty());
}

TEST(RecordView, PositionsWithoutADecodedRecordChangeNothing)
{
    WindowFixture f;
    // With nothing decoded, positions 5, 0 and 32767 all leave every box and label untouched.
    f.window->View().ShowRecord(5);
    f.window->View().ShowRecord(0);
    f.window->View().ShowRecord(32767);
    EXPECT_TRUE(box(f, 1).isEmpty());
    EXPECT_TRUE(f.child<QLabel>("obcTimeLabel")->text().isEmpty());

    RecordScrollBar* scroll = f.child<RecordScrollBar>("recordScrollBar");
    scroll->setValue(40);
    // The scroll bar still spans 32767 positions with an empty store, and moving it shows no
    // reception time.
    EXPECT_EQ(f.child<QLineEdit>("positionBox")->text(), QStringLiteral("#40 / 32767"));
    EXPECT_TRUE(f.child<QLabel>("rxTimeLabel")->text().isEmpty());
}

TEST(RecordView, ScrollingShowsTheRecordAtThePosition)
{
    WindowFixture f;
    for (int i = 1; i <= 40; ++i)
        f.decode(makeBeacon({{37, static_cast<std::uint8_t>(i)}}), QStringLiteral("rx %1").arg(i));
    RecordScrollBar* scroll = f.child<RecordScrollBar>("recordScrollBar");
    // Going to 5 before 6 makes the move to 6 a real change of value, which is what shows a
    // record.
    scroll->setValue(5);
    scroll->setValue(6);
    EXPECT_EQ(f.child<QLineEdit>("positionBox")->text(), QStringLiteral("#6 / 40"));
    EXPECT_EQ(f.child<QLabel>("rxTimeLabel")->text(), QStringLiteral("RX Time: rx 6"));
}

// A slot the store still holds a record in, but no longer counts, is not shown.
TEST(RecordView, ARecordBeyondTheStoredOnesShowsNothing)
{
    WindowFixture f;
    f.decode(makeBeacon({{36, 1}}), QStringLiteral("before"));
    f.window->View().ShowRecord(1);
    ASSERT_EQ(box(f, 0), QStringLiteral("INIT"));
    f.child<QCheckBox>("liveClientBox")->click();  // empties the store; no server set, nothing connects
    ASSERT_EQ(f.window->Store().RecordCount(), 0);
    // Unlike an unlisted value, a position past the count clears both the box and the reception
    // time.
    f.window->View().ShowRecord(1);
    EXPECT_EQ(box(f, 0), QString());
    EXPECT_EQ(f.child<QLabel>("rxTimeLabel")->text(), QString());
}

} // namespace
