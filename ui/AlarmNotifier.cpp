/*
 * Turns an alarm change into a desktop notification: Words builds the title from the field's
 * caption and severity, and the text from the crossing, worst value and reception time. Tell shows
 * them through one tray icon, made and shown on the first change it shows, so no icon appears
 * before then.
 */
#include "ui/AlarmNotifier.h"

#include <QSystemTrayIcon>

#include "core/BeaconFormat.h"
#include "limits/JudgementText.h"
#include "ui/Artwork.h"

AlarmNotifier::AlarmNotifier() = default;

AlarmNotifier::~AlarmNotifier() = default;

std::pair<QString, QString> AlarmNotifier::Words(const AlarmChange& change)
{
    const auto caption = BeaconFormat::FIELDS[static_cast<std::size_t>(change.field)].caption;
    QString text = CrossingText(change.field, change.crossing, change.worstValue);
    // A starting alarm is timed by its first record and any later change by its last; without a
    // reception time the text ends at the crossing.
    const RecordMark& at = change.state == AlarmChange::State::Start ? change.first : change.last;
    if (at.rxMs)
        text += QStringLiteral(" at ") + AlarmClockText(*at.rxMs);
    return {QStringLiteral("VORNAK: %1 %2").arg(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())),
                                                SeverityName(change.severity)),
            text};
}

bool AlarmNotifier::Tell(const AlarmChange& change)
{
    if (change.state == AlarmChange::State::End || !QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>(AppIcon());
        icon_->setToolTip(QStringLiteral("VORNAK Telemetry Decoder"));
        icon_->show();
    }
    const auto [title, text] = Words(change);
    icon_->showMessage(title, text, change.severity == Severity::Red ? QSystemTrayIcon::Critical : QSystemTrayIcon::Warning);
    return true;
}
