#include <cstddef>
#include <cstdint>

#include <QByteArrayView>

#include "fuzz/FuzzTelemetry.h"
#include "sources/QuietHost.h"
#include "sources/SatnogsImport.h"

// Any bytes as a SatNOGS export.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Telemetry& telemetry = FreshTelemetry();
    QuietHost host;
    ImportSatnogsBytes(QByteArrayView(data, static_cast<qsizetype>(size)), telemetry, host);
    return 0;
}
