#pragma once

#include "labels/add_label_page.h"

#include <QStringList>
#include <functional>
#include <span>
#include <string>

class TextMeasurer;

// Told of each label page as it is made, with its index from 0.
using LabelPageMade = std::function<void(const LabelPage& page, int index)>;

// Writes one label per record to a new PDF file as ExportLabelPagesPdf writes pages, laying
// each out only when the PDF takes it, so a long list holds one page at a time. A label longer
// than a PDF page may be is left out (and `made` is not told of it); the result names those,
// as LabelTooLong does. Throws LayerError as ExportLabelPagesPdf does, also when every label
// was left out.
QStringList ExportStockLabelsPdf(LabelTape tape, std::span<const TOrmStock* const> records,
                                 const LabelOptions& options, const TextMeasurer& measurer,
                                 const std::string& path, const LabelPageMade& made = {});
