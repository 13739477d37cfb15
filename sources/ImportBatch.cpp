#include "sources/ImportBatch.h"

#include <algorithm>

#include "core/Telemetry.h"
#include "sources/FrameSourceHost.h"
#include "sources/KissFileImport.h"
#include "sources/SatnogsImport.h"

ImportBatch::ImportBatch(Telemetry& telemetry, FrameSourceHost& host)
    : telemetry_(telemetry), host_(host)
{
}

void ImportBatch::Run(ImportFormat format, const std::optional<QStringList>& chosen)
{
    const unsigned generation = ++generation_;
    if (chosen) {
        chosen_ = *chosen;
        std::stable_sort(chosen_.begin(), chosen_.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    }
    // A batch started during one of our yields replaces the list; this one keeps its copy.
    const QStringList files = chosen_;
    for (const QString& path : files) {
        telemetry_.CurrentPath = path;
        host_.SetStatus(path);
        if (format == ImportFormat::Kiss) {
            host_.Yield();
            if (generation != generation_)
                return;
            ImportKissFile(path, telemetry_, host_);
        } else {
            ImportSatnogsCsv(path, telemetry_, host_);
        }
        if (generation != generation_)
            return;
    }
    if (telemetry_.Store.DroppedCount() > 0)
        host_.SetStatus(QStringLiteral("%1 records read; the store keeps the newest %2")
                            .arg(telemetry_.Store.DroppedCount() + telemetry_.Store.RecordCount())
                            .arg(TlmStore::MAX_RECORDS));
}
