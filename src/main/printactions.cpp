/*
 * Print and save-as-PDF commands for the main window's current product. AddPrintActions creates
 * two actions whose triggers run PrintMonograph and SaveMonographAsPdf. Each of those builds a
 * MonographDocument through currentMonograph, then asks a dialog through a function-local hook
 * that SetPrintDialog and SetPdfFileNameDialog can replace. Failures in reading, printing or
 * writing reach the user through Guarded, each with its own message prefix.
 */
#include "main/printactions.h"

#include "db/errorbox.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "main/frmmain.h"
#include "print/monographdocument.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <optional>

namespace velmora {

namespace {

// The default print hook: a modal dialog bound to printer, true only when it is accepted.
bool realPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString realPdfFileName(QWidget *parent, const QString &suggested)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("另存为PDF"), suggested,
                                        QStringLiteral("PDF 文件 (*.pdf)"));
}

// A function-local static is initialised on first use, and returning a reference lets the Set
// functions overwrite the hook in place.
PrintDialogFn &printDialog()
{
    static PrintDialogFn dialog = realPrintDialog;
    return dialog;
}

PdfFileNameFn &pdfFileName()
{
    static PdfFileNameFn dialog = realPdfFileName;
    return dialog;
}

// The current product's monograph with the form the display shows (every form
// when it shows none); nothing when there is no current product, which it says.
std::unique_ptr<MonographDocument> currentMonograph(frmMain &window, const QString &what)
{
    // A zero id counts as no current product; the message names the attempted action, for example
    // 打印.
    if (Module1::glProID == 0) {
        MsgBox(QStringLiteral("没有选定药品,无法%1。请先在左侧列表中选择一种药品。").arg(what), vbExclamation);
        return nullptr;
    }
    std::unique_ptr<MonographDocument> document;
    // If the lambda throws, document is never assigned and stays null, so both callers simply
    // return.
    Guarded(QStringLiteral("无法读取当前药品的说明书:"), [&] {
        const QString form = window.cboTypeList->ListIndex() >= 0 ? window.cboTypeList->Text() : QString();
        std::optional<Monograph> m = ReadMonograph(Module1::Db(), Module1::glProID, form);
        // An empty result means the id no longer matches a stored product; throwing lets Guarded
        // report it.
        if (!m)
            throw DbError(ErrorKind::Other, QStringLiteral("当前药品已不在数据库中。"));
        document = std::make_unique<MonographDocument>(std::move(*m));
    });
    return document;
}

// A file name from the trade name, without the characters file systems refuse.
QString suggestedPdfPath(const QString &tradeName)
{
    QString name = tradeName.trimmed();
    // Each listed character and each control character below 0x20 becomes an underscore, so "A/B:
    // 片" becomes "A_B_ 片".
    for (QChar &c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // A title that is empty or only whitespace falls back to a default name.
    if (name.isEmpty())
        name = QStringLiteral("药品说明书");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home directory when the documents location is unknown or is not a
    // directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

} // namespace

PrintDialogFn SetPrintDialog(PrintDialogFn dialog)
{
    // The old hook is moved out and returned so a caller can reinstall it; an empty replacement
    // restores the real dialog, so the hook called later is never empty.
    PrintDialogFn previous = std::move(printDialog());
    printDialog() = dialog ? std::move(dialog) : PrintDialogFn(realPrintDialog);
    return previous;
}

PdfFileNameFn SetPdfFileNameDialog(PdfFileNameFn dialog)
{
    PdfFileNameFn previous = std::move(pdfFileName());
    pdfFileName() = dialog ? std::move(dialog) : PdfFileNameFn(realPdfFileName);
    return previous;
}

void AddPrintActions(frmMain &window)
{
    // Parented to the window, which owns both actions.
    auto *print = new QAction(QStringLiteral("打印(&P)…"), &window);
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence::Print);
    // The shortcut fires while any widget of this window has focus.
    print->setShortcutContext(Qt::WindowShortcut);
    // The window is the connection's context, so the connection ends when the window is destroyed
    // and the captured reference is not used afterwards.
    QObject::connect(print, &QAction::triggered, &window, [&window] { PrintMonograph(window); });

    auto *pdf = new QAction(QStringLiteral("另存为PDF(&F)…"), &window);
    pdf->setObjectName(QStringLiteral("actSavePdf"));
    QObject::connect(pdf, &QAction::triggered, &window, [&window] { SaveMonographAsPdf(window); });

    // Adding the actions to the window activates their shortcuts and lists them in the
    // ActionsContextMenu.
    window.addAction(print);
    window.addAction(pdf);
    // Right-clicking the window (outside the text boxes) offers them.
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
}

void PrintMonograph(frmMain &window)
{
    const std::unique_ptr<MonographDocument> document = currentMonograph(window, QStringLiteral("打印"));
    if (!document)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document->title());
    // QMarginsF order is left, top, right, bottom: 15 mm at the sides, 12 mm at the top and
    // bottom.
    printer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    // A cancelled dialog prints nothing.
    if (!printDialog()(printer, &window))
        return;
    Guarded(QStringLiteral("无法打印:"), [&] {
        // A page count of zero is treated as the printer refusing the job.
        if (document->Render(printer) == 0)
            throw DbError(ErrorKind::Io, QStringLiteral("打印机没有接受打印任务。"));
    });
}

void SaveMonographAsPdf(frmMain &window)
{
    const std::unique_ptr<MonographDocument> document = currentMonograph(window, QStringLiteral("保存为PDF"));
    if (!document)
        return;
    // An empty path means the user cancelled.
    QString path = pdfFileName()(&window, suggestedPdfPath(document->title()));
    if (path.isEmpty())
        return;
    // Only a name with no suffix gets .pdf: "report" becomes "report.pdf", while "report.txt" is
    // kept as given.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    Guarded([&] { WriteMonographPdf(*document, path); });
}

} // namespace velmora
