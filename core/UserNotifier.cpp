/*
 * Keeps each message in arrival order instead of showing it.
 */
#include "core/UserNotifier.h"

void RecordedNotices::ShowInformation(const QString& text)
{
    messages_.append(text);
}
