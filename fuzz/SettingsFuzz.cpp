#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "config/Settings.h"

// Any bytes as conf.ini. A port, when one is set, is never 0; the archive is always named
// (YES where the file leaves it empty).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Settings settings = ParseSettings(content, QStringLiteral("/opt/vornak/"));
    if (settings.TcpPort == quint16(0) || settings.Archive.isEmpty())
        __builtin_trap();
    return 0;
}
