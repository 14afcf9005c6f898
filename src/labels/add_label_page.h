#pragma once

#include "labels/dot_grid.h"
#include "labels/label_content.h"
#include "labels/label_report.h"
#include "store/ustock_model.h"

#include <QString>

class TextMeasurer;

// The landscape label page of `content` on its tape: the two text lines on the left (as
// LabelTextLines gives them), the serial number's barcode 3 mm to their right, the page as long
// as they need. A serial number that is empty or of only characters Code 39 cannot encode gets
// no barcode. Texts and bars are drawn at the tape's
// scale, and on a printer whose head prints a band narrower than the tape the page is that
// band, which its driver centres on the tape. `grid` is the printer the page is laid out for:
// its bars and its length fall on whole dots; the grid of 0 dots per inch keeps the page-pixel
// geometry of a PDF file. The caller adds the page to its report, or writes it out.
LabelPage AddLabelPage(const LabelContent& content, const DotGrid& grid,
                       const TextMeasurer& measurer);

// What the label of one stock record is laid out from.
LabelContent StockLabelContent(LabelTape tape, const TOrmStock& stock, const LabelOptions& options);

// The label page of one stock record, laid out for a PDF file.
LabelPage StockPdfLabelPage(LabelTape tape, const TOrmStock& stock, const LabelOptions& options,
                            const TextMeasurer& measurer);

// Adds the label page of one stock record, laid out for a PDF file.
void AddStockLabel(LabelTape tape, LabelReport& report, const TOrmStock& stock,
                   const LabelOptions& options, const TextMeasurer& measurer);

// The same labels laid out again for a printer's grid.
LabelReport LayOutForPrinter(const LabelReport& report, const DotGrid& grid,
                             const TextMeasurer& measurer);

// The characters of the page's serial number that its barcode leaves out.
QString LostCharacters(const LabelPage& page);

// The labels of the report whose barcodes leave characters out, as lines such as
// `label 3, "Ä-100": "Ä"`, or `label 4, "Ä": "Ä" (no barcode)` where nothing is
// left to encode, and those of an empty serial number, `label 5, "": nothing to encode (no
// barcode)`; empty when every label has a barcode that carries its whole serial number.
QStringList LabelsLosingCharacters(const LabelReport& report);

// The same lines for one page, the label at `index` (from 0) of its report.
QStringList LabelLosingCharacters(const LabelPage& page, int index);
