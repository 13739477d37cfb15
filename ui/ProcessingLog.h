#pragma once

#include <deque>

#include <QString>

// The processing log: one or two lines per handled frame, never shown. It keeps only
// the newest lines, so days of live reception do not grow memory.
class ProcessingLog {
public:
    static constexpr std::size_t MAX_LINES = 4000;

    void Append(const QString& line);
    void Clear() { lines_.clear(); }
    // The log as text, every line ended by CR LF.
    QString Text() const;
    std::size_t LineCount() const { return lines_.size(); }

private:
    std::deque<QString> lines_;
};
