#include "orbit/Passes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The coarse search's step. A pass that clears the minimum elevation between two steps only
// is caught where a sample tops its neighbours, below.
constexpr double STEP_MS = 30000;
constexpr double AOS_LOS_MS = 1;
constexpr double TCA_MS = 100;
constexpr double NEXT_PASS_WINDOW_MS = 6 * 3600000.0;

struct Sample {
    double utcMs = 0;
    double elevationDeg = 0;
};

// The sky of one station as a function of time.
class Sky {
public:
    Sky(const Orbit& orbit, const Geodetic& station, double minElevationDeg)
        : orbit_(orbit), station_(station), minElevationDeg_(minElevationDeg)
    {
    }

    Sample At(double utcMs) const
    {
        const std::optional<LookAngles> look = orbit_.LookAt(station_, utcMs);
        return {utcMs, look ? look->elevationDeg : -std::numeric_limits<double>::infinity()};
    }

    bool IsUp(const Sample& sample) const { return sample.elevationDeg >= minElevationDeg_; }

    // Where the satellite rises or sets between `down` and `up`, by bisection: the instant on
    // the side where it is up.
    double Crossing(double down, double up) const
    {
        while (std::fabs(up - down) > AOS_LOS_MS) {
            const double middle = (up + down) / 2;
            (IsUp(At(middle)) ? up : down) = middle;
        }
        return up;
    }

    // The highest sample seen in a golden-section search of [a, b], where the elevation has
    // one maximum (during a pass it has), its ends included.
    Sample Highest(double a, double b) const
    {
        constexpr double GOLDEN = 0.6180339887498949;
        Sample best = std::max(At(a), At(b), higher);
        Sample left = At(b - GOLDEN * (b - a));
        Sample right = At(a + GOLDEN * (b - a));
        while (b - a > TCA_MS) {
            if (left.elevationDeg < right.elevationDeg) {
                a = left.utcMs;
                left = right;
                right = At(a + GOLDEN * (b - a));
            } else {
                b = right.utcMs;
                right = left;
                left = At(b - GOLDEN * (b - a));
            }
        }
        return std::max({best, left, right}, higher);
    }

    // The pass whose greatest elevation lies in [a, b], if it reaches the minimum; it rises
    // after `down` and sets before `downAgain`, or is up at `fromMs` or `toMs` where they are none.
    std::optional<Pass> PassAround(double a, double b, std::optional<double> down, std::optional<double> downAgain,
                                   double fromMs, double toMs) const
    {
        const Sample top = Highest(a, b);
        if (!IsUp(top))
            return std::nullopt;
        Pass pass;
        pass.tcaMs = top.utcMs;
        pass.maxElevationDeg = top.elevationDeg;
        pass.aosMs = down ? Crossing(*down, top.utcMs) : fromMs;
        pass.losMs = downAgain ? Crossing(*downAgain, top.utcMs) : toMs;
        pass.aosAzimuthDeg = azimuthAt(pass.aosMs);
        pass.losAzimuthDeg = azimuthAt(pass.losMs);
        pass.underWayAtStart = !down;
        pass.goingOnAtEnd = !downAgain;
        return pass;
    }

private:
    static bool higher(const Sample& a, const Sample& b) { return a.elevationDeg < b.elevationDeg; }

    double azimuthAt(double utcMs) const
    {
        const std::optional<LookAngles> look = orbit_.LookAt(station_, utcMs);
        return look ? look->azimuthDeg : 0;
    }

    const Orbit& orbit_;
    Geodetic station_;
    double minElevationDeg_;
};

std::vector<Sample> coarseSamples(const Sky& sky, double fromMs, double toMs)
{
    const auto steps = static_cast<std::size_t>(std::ceil((toMs - fromMs) / STEP_MS));
    std::vector<Sample> samples;
    samples.reserve(steps + 1);
    for (std::size_t k = 0; k < steps; ++k)
        samples.push_back(sky.At(fromMs + static_cast<double>(k) * STEP_MS));
    samples.push_back(sky.At(toMs));
    return samples;
}

} // namespace

std::vector<Pass> PassesOver(const Orbit& orbit, const Geodetic& station, double fromMs, double toMs, double minElevationDeg)
{
    std::vector<Pass> passes;
    if (!(toMs > fromMs))
        return passes;
    const Sky sky(orbit, station, minElevationDeg);
    const std::vector<Sample> samples = coarseSamples(sky, fromMs, toMs);
    const std::size_t last = samples.size() - 1;
    const auto timeOf = [&samples](std::size_t k) { return samples[k].utcMs; };
    const auto before = [&](std::size_t k) { return k > 0 ? std::optional<double>(timeOf(k - 1)) : std::nullopt; };
    const auto after = [&](std::size_t k) { return k < last ? std::optional<double>(timeOf(k + 1)) : std::nullopt; };
    for (std::size_t k = 0; k <= last; ++k) {
        std::optional<Pass> pass;
        if (sky.IsUp(samples[k])) {
            const std::size_t first = k;
            std::size_t top = k;
            for (; k < last && sky.IsUp(samples[k + 1]); ++k)
                top = samples[k + 1].elevationDeg > samples[top].elevationDeg ? k + 1 : top;
            pass = sky.PassAround(timeOf(top > 0 ? top - 1 : top), timeOf(std::min(top + 1, last)), before(first), after(k),
                                  fromMs, toMs);
        } else if (k > 0 && k < last && samples[k].elevationDeg > samples[k - 1].elevationDeg &&
                   samples[k].elevationDeg >= samples[k + 1].elevationDeg) {
            // The top of a pass, or of a time below the horizon, lies within a step of here:
            // only its search tells whether it reaches the minimum.
            pass = sky.PassAround(timeOf(k - 1), timeOf(k + 1), timeOf(k - 1), timeOf(k + 1), fromMs, toMs);
        }
        if (pass)
            passes.push_back(*pass);
    }
    return passes;
}

std::optional<Pass> NextPass(const Orbit& orbit, const Geodetic& station, double afterMs, double minElevationDeg, double withinMs)
{
    for (double start = afterMs; start < afterMs + withinMs; start += NEXT_PASS_WINDOW_MS) {
        const std::vector<Pass> passes = PassesOver(orbit, station, start, start + NEXT_PASS_WINDOW_MS, minElevationDeg);
        const auto next = std::find_if(passes.begin(), passes.end(), [](const Pass& pass) { return !pass.underWayAtStart; });
        if (next == passes.end())
            continue;
        if (next->aosMs > afterMs + withinMs)
            return std::nullopt;
        Pass pass = *next;
        while (pass.goingOnAtEnd) {
            const Pass rest = PassesOver(orbit, station, pass.losMs, pass.losMs + NEXT_PASS_WINDOW_MS, minElevationDeg).front();
            if (rest.maxElevationDeg > pass.maxElevationDeg) {
                pass.tcaMs = rest.tcaMs;
                pass.maxElevationDeg = rest.maxElevationDeg;
            }
            pass.losMs = rest.losMs;
            pass.losAzimuthDeg = rest.losAzimuthDeg;
            pass.goingOnAtEnd = rest.goingOnAtEnd;
        }
        return pass;
    }
    return std::nullopt;
}
