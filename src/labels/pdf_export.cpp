#include "labels/pdf_export.h"

#include "common/atomic_file.h"
#include "common/layer_error.h"
#include "labels/label_report.h"
#include "labels/paged_output.h"

#include <QBuffer>
#include <QPdfWriter>
#include <optional>

namespace {

// Fine enough that positions given in fractions of a page pixel survive.
constexpr int kPdfDpi = 1200;
// The PDF writer hands over many small pieces; they reach the file a megabyte at a time.
constexpr std::size_t kFilePieceBytes = 1 << 20;

// A device that passes what the PDF writer writes on to an atomic file, so the document goes
// to its file as it is made instead of being held whole in memory. A failed write is kept and
// every later write fails.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(AtomicFileWriter& file) : FFile(file) {
        FPiece.reserve(kFilePieceBytes);
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }

    // Writes what is still held; throws the first failure of a write.
    void Finish() {
        Pass();
        if (FFailure) {
            throw LayerError(*FFailure);
        }
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (FFailure) {
            return -1;
        }
        FPiece.append(data, static_cast<std::size_t>(length));
        if (FPiece.size() >= kFilePieceBytes) {
            Pass();
        }
        return FFailure ? -1 : length;
    }

private:
    void Pass() {
        if (FFailure || FPiece.empty()) {
            return;
        }
        try {
            FFile.Write(FPiece);
        } catch (const LayerError& error) {
            FFailure = error.what();
        }
        FPiece.clear();
    }

    AtomicFileWriter& FFile;
    std::string FPiece;
    std::optional<std::string> FFailure;
};

// Paints the pages as one PDF document onto `device`.
void WritePagesPdf(const NextLabelPage& next, QIODevice& device) {
    QPdfWriter writer(&device);
    writer.setResolution(kPdfDpi);
    writer.setCreator(QStringLiteral("Stock"));
    writer.setTitle(QStringLiteral("Barcode labels"));
    if (!PaintLabelPages(writer, next)) {
        throw LayerError("The labels could not be written as PDF");
    }
}

NextLabelPage ReportPages(const LabelReport& report) {
    return [&report, index = 0]() mutable -> const LabelPage* {
        return index < report.PageCount() ? &report.Page(index++) : nullptr;
    };
}

} // namespace

QByteArray LabelPagesPdf(const NextLabelPage& next) {
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    WritePagesPdf(next, buffer);
    return document;
}

QByteArray LabelReportPdf(const LabelReport& report) {
    return LabelPagesPdf(ReportPages(report));
}

void ExportLabelPagesPdf(const NextLabelPage& next, const std::string& path) {
    AtomicFileWriter file(path, ExistingFile::Refuse);
    AtomicFileDevice device(file);
    bool empty = true;
    WritePagesPdf(
        [&]() -> const LabelPage* {
            const LabelPage* page = next();
            empty = empty && page == nullptr;
            if (empty) {
                throw LayerError("There are no labels to write to \"" + path + "\"");
            }
            return page;
        },
        device);
    device.Finish();
    file.Commit();
}

void ExportLabelReportPdf(const LabelReport& report, const std::string& path) {
    ExportLabelPagesPdf(ReportPages(report), path);
}
