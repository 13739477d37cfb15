#pragma once

#include <QString>

class BeaconListener;

// What the frame sources ask of the window: the decoder's listener, the field selection
// and record view after a file or a live frame, the status line, the progress box, the
// processing log, the busy pointer and a yield to the event loop. A run without a window
// (the command-line decoder, tests) provides its own.
class FrameSourceHost {
public:
    virtual ~FrameSourceHost() = default;

    // The decoder's listener; none without a window.
    virtual BeaconListener* Listener() = 0;
    // Record n's texts have just been written.
    virtual void RecordDecoded(int n) = 0;
    // The end of an imported file: field 0 selected and charted, then the record at the
    // scroll bar's position shown.
    virtual void SelectFirstField() = 0;
    // After a live frame: the selected field selected again, so the chart covers the new record.
    virtual void ReselectField() = 0;
    virtual void SetStatus(const QString& text) = 0;
    virtual void SetProgress(const QString& text) = 0;
    // Whether the processing log and the progress are kept at all: a host that keeps none
    // (a run without a window) is handed neither, and spared the work of making them.
    virtual bool KeepsLog() const = 0;
    // One line of the processing log.
    virtual void AppendLog(const QString& line) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Lets waiting window events run, then says whether the work that yielded may go on:
    // false once a newer import has started or the program is ending meanwhile, and the
    // caller then stops without touching the store again.
    virtual bool Yield() = 0;
};
