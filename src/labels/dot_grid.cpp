#include "labels/dot_grid.h"

#include "labels/label_report.h"
#include "labels/page_units.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kFewestDotsPerUnit = 2;
// A page length rounded to whole points may grow by no more than this, in inches; coarser
// grids (203 dpi has one whole point and dot every inch) round to whole dots only.
constexpr double kLargestLengthStep = 0.1;
// Page pixels computed from millimetres carry rounding noise; this much below a grid line
// still counts as on it.
constexpr double kOnTheLine = 1e-6;
// How close to a named page length, in points, a custom length is taken for the named one.
constexpr double kNamedLengthReach = 6;

} // namespace

double DotGrid::DotsToPixels(double dots) const {
    return dots * kPageDpi / FDotsPerInch;
}

double DotGrid::PixelsToDots(double pixels) const {
    return pixels * FDotsPerInch / kPageDpi;
}

double DotGrid::NarrowUnit() const {
    if (FDotsPerInch <= 0) {
        return kPageNarrowUnit;
    }
    return DotsToPixels(std::max(kFewestDotsPerUnit, std::round(PixelsToDots(kPageNarrowUnit))));
}

double DotGrid::QuarterDot() const {
    return FDotsPerInch <= 0 ? 0 : DotsToPixels(0.25);
}

double DotGrid::SnapUp(double pixels) const {
    if (FDotsPerInch <= 0) {
        return pixels;
    }
    return DotsToPixels(std::ceil(PixelsToDots(pixels) - kOnTheLine));
}

double DotGrid::SnapLengthInMm(double pixels) const {
    if (FDotsPerInch <= 0) {
        return pixels / kPixelsPerMm;
    }
    // Dots per step of whole dots and whole points.
    double step = FDotsPerInch / std::gcd(FDotsPerInch, static_cast<int>(kPointsPerInch));
    if (step > kLargestLengthStep * FDotsPerInch) {
        step = 1;
    }
    const auto stepsFor = [&](double dots) { return std::ceil(dots / step - kOnTheLine); };
    double steps = stepsFor(PixelsToDots(pixels));
    const double dotsPerPoint = FDotsPerInch / kPointsPerInch;
    for (bool moved = true; moved;) {
        moved = false;
        for (const double named : FNamedLengths) {
            if (std::abs(steps * step / dotsPerPoint - named) < kNamedLengthReach) {
                steps = stepsFor((named + kNamedLengthReach) * dotsPerPoint);
                moved = true;
            }
        }
    }
    return steps * step * kMmPerInch / FDotsPerInch;
}
