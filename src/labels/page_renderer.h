#pragma once

#include "labels/label_report.h"

#include <QPageLayout>
#include <QSizeF>

class QPainter;

// The paper of a page in page pixels (96 dpi), as the page is oriented.
QSizeF PaperSizeInPixels(const LabelPage& page);

// The page's paper for a printer or PDF writer: its own size and orientation, no margins (the
// page's margins are part of what the renderer draws).
QPageLayout PaperLayout(const LabelPage& page);

// Paints the page's objects, cut off at the edges of its paper. The painter's coordinates must be
// page pixels with the origin at the paper's top-left corner; any scale the painter adds on top
// (screen zoom, printer or PDF resolution) draws the same bars and text, only larger.
void RenderLabelPage(QPainter& painter, const LabelPage& page);
