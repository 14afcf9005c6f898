#pragma once

#include <utility>
#include <vector>

// A printer's dot grid in page pixels (96 dpi). A grid of 0 dots per inch is no grid: the page
// keeps the exact page-pixel geometry a PDF file carries.
class DotGrid {
public:
    // `namedLengths`: the lengths in points of the page sizes the printer's driver names. CUPS
    // and the driver print a custom page within a few points of one of them at that size
    // instead, so page lengths keep clear of them.
    explicit DotGrid(int dotsPerInch, std::vector<double> namedLengths = {})
        : FDotsPerInch(dotsPerInch), FNamedLengths(std::move(namedLengths)) {}

    int DotsPerInch() const { return FDotsPerInch; }
    // The same grid on a head that prints only a band of `millimetres` across the tape, centred
    // on it; 0 is the whole tape.
    DotGrid WithBand(double millimetres) const {
        DotGrid banded = *this;
        banded.FBandMm = millimetres;
        return banded;
    }
    double BandMm() const { return FBandMm; }
    // The width of one narrow barcode unit: kPageNarrowUnit without a grid, else the whole
    // number of dots nearest to it, at least two so that a narrow bar survives the print head.
    double NarrowUnit() const;
    // A quarter of a dot; nothing without a grid.
    double QuarterDot() const;
    // The nearest grid line at or after `pixels`.
    double SnapUp(double pixels) const;
    // The nearest page length at or after `pixels` that is a whole number of dots and, where
    // the grid allows it, of points, in millimetres: the tape drivers round page sizes up to
    // whole points, and a page that is not a whole number of dots moves every bar by a part
    // of a dot. It also keeps clear of the named lengths. Without a grid, the length itself.
    double SnapLengthInMm(double pixels) const;

private:
    double DotsToPixels(double dots) const;
    double PixelsToDots(double pixels) const;

    int FDotsPerInch;
    std::vector<double> FNamedLengths;
    double FBandMm = 0;
};
