#pragma once

#include "labels/add_label_page.h"

#include <QString>
#include <functional>
#include <span>
#include <string>

class TextMeasurer;

// Told of each label page as it is made, with its index from 0.
using LabelPageMade = std::function<void(const LabelPage& page, int index)>;

// Told of each label left out as too long, with the line LabelTooLong names it by.
using LabelLeftOut = std::function<void(const QString& line)>;

// Writes one label per record to a new PDF file as ExportLabelPagesPdf writes pages, laying
// each out only when the PDF takes it, so a long list holds one page at a time. A label longer
// than a PDF page may be is left out: `leftOut` is told of it, `made` is not. Throws
// LayerError as ExportLabelPagesPdf does, also when every label was left out.
void ExportStockLabelsPdf(LabelTape tape, std::span<const TOrmStock* const> records,
                          const LabelOptions& options, const TextMeasurer& measurer,
                          const std::string& path, const LabelPageMade& made = {},
                          const LabelLeftOut& leftOut = {});
