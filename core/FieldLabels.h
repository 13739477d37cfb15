#pragma once

#include <QString>

// The window's field grid as the field labelling sees it: a selector caption and a
// unit label per field.
class FieldLabelSink {
public:
    virtual ~FieldLabelSink() = default;
    virtual void SetFieldCaption(int field, const QString& caption) = 0;
    virtual void SetFieldUnit(int field, const QString& unit) = 0;
};

// Captions every field from the field table; unit labels only where a field has a unit.
void InitFieldLabels(FieldLabelSink& grid);
