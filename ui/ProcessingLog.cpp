/*
 * Keeps a bounded line log, dropping the oldest line once MAX_LINES are held.
 */
#include "ui/ProcessingLog.h"

void ProcessingLog::Append(const QString& line)
{
    if (lines_.size() == MAX_LINES)
        lines_.pop_front();
    lines_.push_back(line);
}

QString ProcessingLog::Text() const
{
    QString text;
    for (const QString& line : lines_)
        text += line + QStringLiteral("\r\n");
    return text;
}
