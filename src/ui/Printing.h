// Printing through the print module ("libtyporia_print.so", Qt Print Support): the print dialog
// and the printer, loaded when the first document is printed, so that no page that never prints
// maps Print Support.
#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;

struct TPrintRequest {
    QString DocName;
    // Where the document goes, as a PDF file, when the workstation has no printer (the dialog
    // shows it and lets the student change it).
    QString PdfFile;
    // Paints the document on the printer chosen, whose resolution is given.
    std::function<void(QPagedPaintDevice& device, int resolution)> Paint;
};

enum class TPrintOutcome { Cancelled, Printed, SavedToPdf };
struct TPrintResult {
    TPrintOutcome Outcome = TPrintOutcome::Cancelled;
    QString PdfFile; // with SavedToPdf: the file written to
};

class TPrinting {
public:
    // Raised whenever the interface changes: a module built for another one is not used.
    static constexpr int kVersion = 1;

    // The print dialog for an A4 portrait document (pages from 1), then the document on the
    // printer or file chosen.
    virtual TPrintResult Print(QWidget* parent, const TPrintRequest& request) = 0;

protected:
    ~TPrinting() = default;
};

// The print module's printing, loaded on the first call; nullptr when the module is missing or
// damaged (`error` then says why).
TPrinting* Printing(QString* error = nullptr);

inline constexpr char kPrintModuleFile[] = "libtyporia_print.so";
inline constexpr char kPrintModuleEntry[] = "typoria_printing";
using TPrintModuleEntry = TPrinting* (*)(int version);
