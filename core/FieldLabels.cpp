/*
 * Sets every caption before any unit; a field without a unit gets no unit call.
 */
#include "core/FieldLabels.h"

#include "core/FieldTable.h"

void InitFieldLabels(FieldLabelSink& grid)
{
    for (int k = 0; k < FIELD_COUNT; ++k)
        grid.SetFieldCaption(k, FieldCaption(k));
    for (int k = 0; k < FIELD_COUNT; ++k) {
        if (!FieldTable[k].unit.empty())
            grid.SetFieldUnit(k, FieldUnit(k));
    }
}
