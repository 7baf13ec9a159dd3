#pragma once
// Printing the current product's monograph and saving it as PDF: two actions
// of the main window, 打印(&P)… (Ctrl+P) and 另存为PDF(&F)…, in its context
// menu. The print dialog and the file-name dialog sit behind seams so tests
// can answer them without showing either.

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace velmora {

class frmMain;

// Shows the print dialog for printer; true when the user chose to print.
using PrintDialogFn = std::function<bool(QPrinter &printer, QWidget *parent)>;
// Asks where to save the PDF, suggesting a path; empty when cancelled.
using PdfFileNameFn = std::function<QString(QWidget *parent, const QString &suggested)>;

// Install a replacement and return the previous one; an empty one restores the real dialog.
PrintDialogFn SetPrintDialog(PrintDialogFn dialog);
PdfFileNameFn SetPdfFileNameDialog(PdfFileNameFn dialog);

// Adds the actions actPrint and actSavePdf to the window; their shortcuts work
// anywhere in it.
void AddPrintActions(frmMain &window);

// What the actions run: the current product (Module1::glProID) with the
// dosage form the display column shows. With no current product they say so.
void PrintMonograph(frmMain &window);
void SaveMonographAsPdf(frmMain &window);

} // namespace velmora
