/*
 * Checks that InitFieldLabels pushes a caption for every field and a unit only for fields that
 * have one, through the FieldLabelSink that Grid records into maps.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/FieldLabels.h"
#include "core/FieldTable.h"

namespace {

struct Grid : FieldLabelSink {
    void SetFieldCaption(int field, const QString& caption) override { captions[field] = caption; }
    void SetFieldUnit(int field, const QString& unit) override { units[field] = unit; }
    std::map<int, QString> captions;
    std::map<int, QString> units;
};

TEST(FieldLabels, CaptionsEveryFieldAndUnitsOnlyWhereThereAreUnits)
{
    Grid grid;
    InitFieldLabels(grid);
    // The map keys are field numbers, so the size shows that FIELD_COUNT distinct fields were
    // captioned.
    ASSERT_EQ(grid.captions.size(), std::size_t(FIELD_COUNT));
    EXPECT_EQ(grid.captions[0], QStringLiteral("Operation Mode"));
    EXPECT_EQ(grid.captions[40], QStringLiteral("ADCS Data"));
    EXPECT_EQ(grid.captions[66], QStringLiteral("Error APS"));

    const std::map<int, QString> units = {{1, "V"},  {2, "mA"}, {3, "mA"}, {4, "mA"},
                                          {5, "C"},  {6, "C"},  {13, "C"}, {14, "C"},
                                          {15, "C"}, {22, "C"}, {23, "C"}};
    // Equality with the full map also shows that SetFieldUnit is never called for a field without
    // a unit, not even with empty text.
    EXPECT_EQ(grid.units, units);
}

} // namespace
