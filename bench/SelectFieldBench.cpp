#include <benchmark/benchmark.h>

#include "bench/FullStoreWindow.h"
#include "ui/FieldSelection.h"

namespace {

// Selecting a field with a full store: the highlight, the record view and the full
// chart rebuild with its row labels, painted in the shown window.
void BM_SelectFieldFullStore(benchmark::State& state)
{
    FullStoreWindow full;
    const int field = static_cast<int>(state.range(0));
    for (auto _ : state) {
        full.window.Selection().SelectField(field);
        QCoreApplication::processEvents();
    }
    state.SetLabel(field == 1 ? "bars, field 1" : "field " + std::to_string(field));
}
BENCHMARK(BM_SelectFieldFullStore)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
