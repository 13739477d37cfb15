#pragma once

#include <optional>

#include <QString>

#include "archive/Archive.h"
#include "satnogsdb/SatnogsDbFetcher.h"

struct Settings;

// The environment variable whose token wins over conf.ini's SATNOGS_TOKEN.
inline constexpr char SATNOGS_TOKEN_VARIABLE[] = "SATNOGS_DB_TOKEN";
// A fetch that continues starts this much before the newest reception already fetched.
inline constexpr qint64 CONTINUATION_OVERLAP_MS = 3600 * 1000;

// What to fetch, from the settings (SATNOGS_DB_URL, NORAD_ID, the token from the
// environment or else SATNOGS_TOKEN) and `range`; none, with why, when a setting is
// missing or unusable.
std::optional<FetchRequest> FetchRequestOf(const Settings& settings, const TimeRange& range, QString& why);

// A range without a start continues from the archive's newest reception from the SatNOGS
// DB not later than `nowMs`, when the fetch begins, less CONTINUATION_OVERLAP_MS (the
// archive ignores what it has); it stays without one when there is none. Receptions dated
// later (a station whose clock was wrong) are no sign of where the last fetch ended:
// `datedLater` counts them. False with why when the archive cannot be read.
bool ContinueFromArchive(Archive& archive, qint64 nowMs, TimeRange& range, qint64& datedLater, QString& why);

// What a fetch's summary says of the receptions dated after it began; empty for none.
QString DatedLaterNote(qint64 datedLater);
