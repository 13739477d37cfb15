#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/BeaconDecoder.h"
#include "ui/FieldSelection.h"
#include "ui/MainWindow.h"

namespace {

// Selecting a field with a full store: the highlight, the record view and the full
// chart rebuild with its row labels, painted in the shown window.
void BM_SelectFieldFullStore(benchmark::State& state)
{
    QTemporaryDir folder;
    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    Telemetry& telemetry = window.State();
    for (int n = 0; n < TlmStore::MAX_RECORDS; ++n) {
        telemetry.RxTimeText = QStringLiteral("2022-01-26 %1:%2:%3.123 UTC")
                                   .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
                                   .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(n % 60, 2, 10, QLatin1Char('0'));
        for (int i = 1; i <= 58; ++i)
            telemetry.FrameBytes.Store(i, static_cast<std::uint8_t>((n * 7 + i * 13) % 256));
        DecodeBeacon(telemetry, &window);
    }
    window.show();
    QCoreApplication::processEvents();

    const int field = static_cast<int>(state.range(0));
    for (auto _ : state) {
        window.Selection().SelectField(field);
        QCoreApplication::processEvents();
    }
    state.SetLabel(field == 1 ? "bars, field 1" : "field " + std::to_string(field));
}
BENCHMARK(BM_SelectFieldFullStore)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
