#include <cstddef>
#include <cstdint>

#include <QByteArrayView>

#include "fuzz/FuzzPipeline.h"
#include "sources/SatnogsImport.h"

// Any bytes as a SatNOGS export; a reception is at most a line's first 19 characters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RecordPipeline& pipeline = FreshPipeline();
    ImportSatnogsBytes(QByteArrayView(data, static_cast<qsizetype>(size)), pipeline);
    if (pipeline.Carried().text.size() > 19)
        __builtin_trap();
    return 0;
}
