#include "labels/pdf_export.h"

#include "common/atomic_file.h"
#include "common/layer_error.h"
#include "labels/label_report.h"
#include "labels/paged_output.h"

#include <QBuffer>
#include <QPdfWriter>

namespace {

// Fine enough that positions given in fractions of a page pixel survive.
constexpr int kPdfDpi = 1200;

} // namespace

QByteArray LabelReportPdf(const LabelReport& report) {
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfDpi);
    writer.setCreator(QStringLiteral("Stock"));
    writer.setTitle(QStringLiteral("Barcode labels"));
    if (!PaintReportPages(report, writer, 0, report.PageCount() - 1)) {
        throw LayerError("The labels could not be written as PDF");
    }
    return document;
}

void ExportLabelReportPdf(const LabelReport& report, const std::string& path) {
    if (report.PageCount() == 0) {
        throw LayerError("There are no labels to write to \"" + path + "\"");
    }
    const QByteArray document = LabelReportPdf(report);
    WriteFileAtomically(
        path, std::string_view(document.constData(), static_cast<std::size_t>(document.size())),
        ExistingFile::Refuse);
}
