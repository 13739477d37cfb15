/*
 * Gives the frame sources access to the main window's parts: the listener, the field selection,
 * the status and progress lines, the processing log and the busy cursor.
 */
#include "ui/WindowSourceHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/FieldGrid.h"
#include "ui/FieldSelection.h"
#include "ui/ProcessingLog.h"
#include "ui/RecordView.h"

WindowSourceHost::WindowSourceHost(BeaconListener& listener, FieldGrid& grid,
                                   FieldSelection& selection, RecordView& view, QLineEdit& status,
                                   QLineEdit& progress, ProcessingLog& log)
    : listener_(listener), grid_(grid), selection_(selection), view_(view), status_(status),
      progress_(progress), log_(log)
{
}

WindowSourceHost::~WindowSourceHost()
{
    // A host destroyed while busy restores the cursor it overrode.
    SetBusy(false);
}

void WindowSourceHost::SelectFirstField()
{
    // Checking the first selector and selecting field 0 keep the grid and the selection in step
    // before the view shows the record at the scroll bar.
    grid_.Selector(0)->setChecked(true);
    selection_.SelectField(0);
    view_.ShowRecordAtScrollBar();
}

void WindowSourceHost::ReselectField()
{
    selection_.SelectField(selection_.SelectedField());
}

void WindowSourceHost::SetStatus(const QString& text)
{
    status_.setText(text);
}

void WindowSourceHost::SetProgress(const QString& text)
{
    progress_.setText(text);
}

void WindowSourceHost::AppendLog(const QString& line)
{
    log_.Append(line);
}

void WindowSourceHost::SetBusy(bool busy)
{
    // busy_ keeps override and restore paired: repeated SetBusy(true) pushes the wait cursor only
    // once, so a single SetBusy(false) removes it.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool WindowSourceHost::Yield()
{
    // Runs pending events so the window stays responsive during long work; it always returns true.
    QCoreApplication::processEvents();
    return true;
}
