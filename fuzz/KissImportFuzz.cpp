#include <cstddef>
#include <cstdint>

#include <QByteArrayView>
#include <QLocale>

#include "core/time/LocaleText.h"
#include "fuzz/FuzzPipeline.h"
#include "sources/KissFileImport.h"
#include "sources/KissFormat.h"

namespace {

constexpr qsizetype kSmallLimit = 64;

} // namespace

// Any bytes as a KISS log. A deframer with a small limit never hands out a longer frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const LocaleText locale = LocaleText::FromLocale(QLocale::c());
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    ImportKissBytes(bytes, FreshPipeline(), locale);

    KissDeframer limited(kSmallLimit);
    limited.Feed(bytes, [](QByteArrayView frame) {
        if (frame.isEmpty() || frame.size() > kSmallLimit || frame.contains(Kiss::FEND))
            __builtin_trap();
    });
    return 0;
}
