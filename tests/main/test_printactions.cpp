// The main window's print and PDF actions, with the print dialog and the file
// name dialog answered through their seams.

#include "main/printactions.h"
#include "mainfixture.h"
#include "pdftext.h"

#include <QAction>
#include <QPrinter>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Answers both dialogs for one test and counts how often they were asked.
struct DialogAnswers {
    DialogAnswers()
    {
        previousPrint = SetPrintDialog([this](QPrinter &printer, QWidget *) {
            ++printAsked;
            printedDocName = printer.docName();
            if (printTo.isEmpty())
                return false; // cancelled
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printTo);
            return true;
        });
        previousPdf = SetPdfFileNameDialog([this](QWidget *, const QString &suggested) {
            ++pdfAsked;
            suggestedPath = suggested;
            return saveAs;
        });
    }
    ~DialogAnswers()
    {
        SetPrintDialog(previousPrint);
        SetPdfFileNameDialog(previousPdf);
    }

    QString printTo; // empty: the print dialog is cancelled
    QString saveAs;  // empty: the file dialog is cancelled
    int printAsked = 0, pdfAsked = 0;
    QString printedDocName, suggestedPath;
    PrintDialogFn previousPrint;
    PdfFileNameFn previousPdf;
};

} // namespace

class TestPrintActions : public QObject {
    Q_OBJECT

private slots:
    void actionsPrintTheCurrentProductAndForm();
};

void TestPrintActions::actionsPrintTheCurrentProductAndForm()
{
    MainFixture f;
    DialogAnswers answers;
    QTemporaryDir out;
    auto *print = f.w->findChild<QAction *>(QStringLiteral("actPrint"));
    auto *savePdf = f.w->findChild<QAction *>(QStringLiteral("actSavePdf"));
    QVERIFY(print && savePdf);
    QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // No current product: each action says so and asks nothing.
    Module1::ClearProduct();
    f.msgs.clear();
    print->trigger();
    savePdf->trigger();
    QCOMPARE(f.msgs.count(), 2);
    for (const ShownMessage &m : f.msgs.shown)
        QVERIFY2(m.prompt.contains(QStringLiteral("没有选定药品")), qPrintable(m.prompt));
    QCOMPARE(answers.printAsked + answers.pdfAsked, 0);

    // Product 阿莫仙 with its second form, 片剂, chosen in the display column.
    PickProduct(*f.w, 1);
    QCOMPARE(Entries(*f.w->cboTypeList), (QStringList{QStringLiteral("胶囊"), QStringLiteral("片剂")}));
    f.w->cboTypeList->SetListIndex(1);
    f.msgs.clear();

    // Saved under the name given, with .pdf added when it has no suffix.
    answers.saveAs = out.filePath(QStringLiteral("monograph"));
    savePdf->trigger();
    QCOMPARE(answers.pdfAsked, 1);
    QVERIFY(answers.suggestedPath.endsWith(QStringLiteral("/阿莫仙.pdf")));
    const QString saved = Squeezed(PdfPages(out.filePath(QStringLiteral("monograph.pdf"))).join(QString()));
    QVERIFY(saved.contains(QStringLiteral("阿莫仙")));
    QVERIFY(saved.contains(QStringLiteral("剂型:片剂")));
    QVERIFY(!saved.contains(QStringLiteral("胶囊")));

    // Ctrl+P anywhere in the window prints through the dialog's printer.
    f.w->show();
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    answers.printTo = out.filePath(QStringLiteral("printed.pdf"));
    QTest::keyClick(f.w->txtDetail, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(answers.printAsked, 1);
    QCOMPARE(answers.printedDocName, QStringLiteral("阿莫仙"));
    QCOMPARE(Squeezed(PdfPages(answers.printTo).join(QString())), saved);

    // Cancelling either dialog writes nothing.
    QVERIFY(QFile::remove(answers.printTo));
    answers.printTo.clear();
    answers.saveAs.clear();
    print->trigger();
    savePdf->trigger();
    QCOMPARE(answers.printAsked, 2);
    QCOMPARE(answers.pdfAsked, 2);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("monograph.pdf")});
    QCOMPARE(f.msgs.count(), 0);
}

QTEST_MAIN(TestPrintActions)
#include "test_printactions.moc"
