#pragma once

#include <QString>
#include <QStringList>

// Information messages meant for the user. The window shows them in a message box;
// without a window they are kept so a caller can inspect or print them.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    virtual void ShowInformation(const QString& text) = 0;
};

class RecordedNotices final : public UserNotifier {
public:
    void ShowInformation(const QString& text) override;
    const QStringList& messages() const { return messages_; }

private:
    QStringList messages_;
};
