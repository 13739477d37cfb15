#include "sources/ImportBatch.h"

#include <algorithm>

#include "core/Telemetry.h"
#include "sources/FrameSourceHost.h"
#include "sources/KissFileImport.h"
#include "sources/SatnogsImport.h"

namespace {

// The window as one batch's importers see it: a yield after which the batch is no longer
// the current one tells them to stop.
class BatchHost final : public FrameSourceHost {
public:
    BatchHost(FrameSourceHost& host, const unsigned& generation)
        : host_(host), generation_(generation), mine_(generation)
    {
    }

    bool IsCurrent() const { return mine_ == generation_; }

    BeaconListener* Listener() override { return host_.Listener(); }
    void RecordDecoded(int n) override { host_.RecordDecoded(n); }
    void SelectFirstField() override { host_.SelectFirstField(); }
    void ReselectField() override { host_.ReselectField(); }
    void SetStatus(const QString& text) override { host_.SetStatus(text); }
    void SetProgress(const QString& text) override { host_.SetProgress(text); }
    bool KeepsLog() const override { return host_.KeepsLog(); }
    void AppendLog(const QString& line) override { host_.AppendLog(line); }
    void SetBusy(bool busy) override { host_.SetBusy(busy); }
    bool Yield() override { return host_.Yield() && IsCurrent(); }

private:
    FrameSourceHost& host_;
    const unsigned& generation_;
    const unsigned mine_;
};

} // namespace

bool HasSatnogsName(const QString& path)
{
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

ImportBatch::ImportBatch(Telemetry& telemetry, FrameSourceHost& host)
    : telemetry_(telemetry), host_(host)
{
}

void ImportBatch::Run(ImportFormat format, const std::optional<QStringList>& chosen)
{
    ++generation_;
    BatchHost batch(host_, generation_);
    if (chosen) {
        chosen_ = *chosen;
        std::stable_sort(chosen_.begin(), chosen_.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    }
    // A batch started during one of our yields replaces the list; this one keeps its copy.
    const QStringList files = chosen_;
    QStringList notes;  // what the status line says at the end, beyond the last file's name
    for (const QString& path : files) {
        telemetry_.CurrentPath = path;
        batch.SetStatus(path);
        QString unreadable;
        if (format == ImportFormat::Satnogs || (format == ImportFormat::ByName && HasSatnogsName(path))) {
            unreadable = ImportSatnogsCsv(path, telemetry_, batch);
        } else {
            if (!batch.Yield())
                return;
            unreadable = ImportKissFile(path, telemetry_, batch);
        }
        if (!batch.IsCurrent())
            return;
        if (!unreadable.isEmpty())
            notes << QStringLiteral("could not read %1: %2").arg(path, unreadable);
    }
    if (telemetry_.Store.DroppedCount() > 0)
        notes << QStringLiteral("%1 records read; the store keeps the newest %2")
                     .arg(telemetry_.Store.DroppedCount() + telemetry_.Store.RecordCount())
                     .arg(TlmStore::MAX_RECORDS);
    if (!notes.isEmpty())
        batch.SetStatus(notes.join(QStringLiteral("; ")));
}
