// The print module: the print dialog and the printer through Qt Print Support, built as
// "libtyporia_print.so" beside the executable and loaded by the first print.
#include "common/Module.h"
#include "ui/Printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Holds no state: each Print call builds its own printer and dialog.
class TQtPrinting final : public TPrinting {
public:
    TPrintResult Print(QWidget* parent, const TPrintRequest& request) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setDocName(request.DocName);
        // Preset before the dialog is built on this printer, so that it opens with the PDF file as
        // its output.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(request.PdfFile);
        }
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setMinMax(1, 9999);
        dialog.setFromTo(1, 9999);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // Any choice other than a page range becomes 1 to 9999, so Paint gets a device with
        // explicit bounds; a chosen 3 to 5 stays.
        if (printer.printRange() != QPrinter::PageRange)
            printer.setFromTo(1, 9999);
        if (request.Paint)
            request.Paint(printer, printer.resolution());
        // The file name is read back from the printer because the dialog may have changed it.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            return {TPrintOutcome::SavedToPdf, printer.outputFileName()};
        return {TPrintOutcome::Printed, QString()};
    }
};

} // namespace

// The instance is static in the module, and TPrinting's protected destructor keeps callers from
// deleting it.
TYPORIA_MODULE_ENTRY TPrinting* typoria_printing(int version) {
    static TQtPrinting printing;
    return version == TPrinting::kVersion ? &printing : nullptr;
}
