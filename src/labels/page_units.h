#pragma once

// Page pixels, the unit of the label layout: object positions and sizes are in pixels at
// 96 dpi, and 1 mm is 3.77953 of them, the rounded value the layout's sizes are given in.
constexpr double kPageDpi = 96.0;
constexpr double kPixelsPerMm = 3.77953;
// The same resolution as an image's dots per metre (96 / 0.0254, rounded).
constexpr int kPageDotsPerMeter = static_cast<int>(kPageDpi / 0.0254 + 0.5);
constexpr double kMmPerInch = 25.4;
// A PostScript point, the unit of a printer's PPD and of a PDF page, in millimetres.
constexpr double kMmPerPoint = kMmPerInch / 72;
// A narrow unit of a barcode's bars without a printer's dot grid, in page pixels.
constexpr double kPageNarrowUnit = 1.1;
