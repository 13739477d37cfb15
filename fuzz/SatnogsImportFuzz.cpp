#include <cstddef>
#include <cstdint>

#include <QByteArrayView>
#include <QLocale>

#include "core/Telemetry.h"
#include "sources/QuietHost.h"
#include "sources/SatnogsImport.h"

// Any bytes as a SatNOGS export.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Telemetry telemetry(LocaleText::FromLocale(QLocale::c()));
    QuietHost host;
    ImportSatnogsBytes(QByteArrayView(data, static_cast<qsizetype>(size)), telemetry, host);
    return 0;
}
