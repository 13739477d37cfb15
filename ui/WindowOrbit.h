#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "orbit/ReceptionOrbit.h"
#include "orbit/Tle.h"

// What the window knows of VORNAK's orbit: the element sets it has been given, each kept once
// (by its two lines), and where this station stands as its settings say, as one OrbitContext.
class WindowOrbit : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The sets not yet known are kept; Changed tells when any was. How many were new.
    int Add(const std::vector<TleSet>& sets);
    // Sets read from `source` (a file's path): kept as Add keeps them, and told by Loaded.
    int AddLoaded(const std::vector<TleSet>& sets, const QString& source);
    // The station from the settings (none where they give none) and the lowest elevation a
    // pass must reach.
    void SetStation(const std::optional<Geodetic>& station, double minElevationDeg);

    const OrbitContext& Context() const { return context_; }
    const std::vector<TleSet>& Sets() const { return sets_; }
    double MinElevationDeg() const { return minElevationDeg_; }

signals:
    void Changed();
    void Loaded(const std::vector<TleSet>& sets, const QString& source);

private:
    std::vector<TleSet> sets_;
    OrbitContext context_;
    double minElevationDeg_ = 0;
};
