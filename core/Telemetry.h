#pragma once

#include <QString>

#include "core/FieldTexts.h"
#include "core/FrameBuffer.h"
#include "core/TlmStore.h"
#include "core/time/LocaleText.h"

// The state that the frame sources, the decoder, the window and the exports share:
// exactly one per run, owned by whoever drives the run and passed by reference.
class Telemetry {
public:
    explicit Telemetry(LocaleText locale = LocaleText::System());
    Telemetry(const Telemetry&) = delete;
    Telemetry& operator=(const Telemetry&) = delete;

    const LocaleText Locale;
    const FieldTexts Texts;
    FrameBuffer FrameBytes;
    TlmStore Store;
    QString RxTimeText;   // reception time for the next decoded frame; never cleared
    int SelectedField = 0;
    QString CurrentPath;  // the file being imported or imported last; names the exports
};
