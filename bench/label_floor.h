#pragma once

#include <string>

class LabelReport;

// The report's bars and texts, taken out of it beforehand, painted straight onto a
// QPdfWriter that writes the file `pdfPath` plus a run number: one page per label at its paper
// size, the bars of each barcode in one drawRects, and the file flushed to disk as the
// program's own PDF is. The best of five runs.
double LabelsFloor(const LabelReport& report, const std::string& pdfPath);
