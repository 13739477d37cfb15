/*
 * The constructor records each variable's prior state before changing it, and the destructor puts
 * those states back. Names are kept as pointers, so the strings passed in must outlive the object.
 */
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

// Sets environment variables (an empty value unsets one) for its lifetime, then puts
// back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<const char*, QString>>& variables)
    {
        for (const auto& [name, value] : variables) {
            // The optional tells a variable that was unset from one set to an empty value, so each
            // is restored as it was.
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toLocal8Bit());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};
