// The arrangement of the main window: which left-column controls each mode
// and tab shows, the minimum size, and where extra width and height go.

#include "mainfixture.h"

#include <QApplication>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

int px(const QWidget &w, int twips)
{
    return qRound(twips * w.logicalDpiX() / 1440.0);
}

QRect geometryIn(const QWidget &window, const QWidget *control)
{
    return QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
}

// Drags the window as small as it goes (twice, as a drag goes on: the window
// may allow less once it has laid itself out at the first try).
void shrink(QWidget &w)
{
    for (int i = 0; i < 2; ++i) {
        w.resize(1, 1);
        QTest::qWait(0);
    }
}

// The application's font, larger for the life of one test row.
struct FontSize {
    explicit FontSize(int points) : old(QApplication::font())
    {
        if (points > 0) {
            QFont f = old;
            f.setPointSize(points);
            QApplication::setFont(f);
        }
    }
    ~FontSize() { QApplication::setFont(old); }
    const QFont old;
};

// The shown controls of the subject page, each inside the page, none covering
// another, none squeezed below its smallest size; the page ends above the buttons.
void verifyNothingOverlaps(const frmMain &w)
{
    const QWidget *page = w.cboSubject->parentWidget();
    const QList<const QWidget *> controls = {w.optLanguage[0], w.optLanguage[1], w.picVelType, w.cboVelType,
                                             w.cboSubject,     w.picAgency,      w.txtComment,  w.txtAgecy[0],
                                             w.txtAgecy[4],    w.lblInfo[0]};
    QList<QRect> shown;
    for (const QWidget *c : controls) {
        if (!c->isVisible())
            continue;
        const QRect r = geometryIn(w, c);
        QVERIFY2(geometryIn(w, page).contains(r), qPrintable(c->objectName()));
        QVERIFY2(c->height() >= c->minimumSizeHint().height(), qPrintable(c->objectName()));
        if (c->parentWidget() == page) {
            for (const QRect &other : shown)
                QVERIFY2(!r.intersects(other), qPrintable(c->objectName()));
            shown << r;
        } else {
            QVERIFY2(!r.intersects(geometryIn(w, w.cboSubject)), qPrintable(c->objectName()));
        }
    }
    QVERIFY(geometryIn(w, page).bottom() < geometryIn(w, w.cmdAdd).top());
    QVERIFY(geometryIn(w, w.cmdHelp).bottom() < w.height());
    QVERIFY(geometryIn(w, w.txtDetail).bottom() < w.height());
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void leftColumnPerModeAndTab_data();
    void leftColumnPerModeAndTab();
    void windowKeepsItsMinimumSize();
    void buttonsSpanTheSubjectColumnWithoutWideningIt();
    void extraWidthGoesToTheDisplayColumn();
    void extraHeightGoesToTheTabStripsAndButtonsStayAtTheBottom();
};

void TestLayout::leftColumnPerModeAndTab_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("languages");
    QTest::addColumn<bool>("agency");
    QTest::addColumn<bool>("velType");
    QTest::addColumn<bool>("comment");
    QTest::addColumn<int>("listHeight"); // twips; 0 = the list fills the page
    QTest::addColumn<int>("fontSize");   // points; 0 = the default font
    QTest::newRow("maintenance 1") << false << 1 << true << false << false << false << 0 << 0;
    QTest::newRow("maintenance 2") << false << 2 << false << false << false << false << 0 << 0;
    QTest::newRow("maintenance 3") << false << 3 << true << false << false << false << 0 << 0;
    QTest::newRow("maintenance 4") << false << 4 << false << false << false << false << 0 << 0;
    QTest::newRow("maintenance 5") << false << 5 << false << true << false << false << 2340 << 0;
    QTest::newRow("maintenance 6") << false << 6 << false << false << true << true << 1980 << 0;
    QTest::newRow("query 1") << true << 1 << true << false << false << false << 0 << 0;
    QTest::newRow("query 2") << true << 2 << false << false << false << false << 0 << 0;
    QTest::newRow("query 3") << true << 3 << true << false << false << false << 0 << 0;
    QTest::newRow("query 4") << true << 4 << false << false << false << false << 0 << 0;
    QTest::newRow("query 5") << true << 5 << false << false << false << false << 0 << 0;
    QTest::newRow("query 6") << true << 6 << false << false << false << false << 0 << 0;
    QTest::newRow("maintenance 5, large font") << false << 5 << false << true << false << false << 2340 << 16;
    QTest::newRow("maintenance 6, large font") << false << 6 << false << false << true << true << 1980 << 16;
    QTest::newRow("query 1, large font") << true << 1 << true << false << false << false << 0 << 16;
}

void TestLayout::leftColumnPerModeAndTab()
{
    QFETCH(bool, query);
    QFETCH(int, tab);
    QFETCH(bool, languages);
    QFETCH(bool, agency);
    QFETCH(bool, velType);
    QFETCH(bool, comment);
    QFETCH(int, listHeight);
    QFETCH(int, fontSize);

    const FontSize font(fontSize);
    MainFixture f;
    frmMain &w = *f.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Come from a tab that shows everything the row must hide, and back, at
    // the smallest size the window has there.
    w.SelectSubjectTab(tab == kTabVelName ? kTabResult : kTabVelName);
    if (query)
        w.optAction[1]->setChecked(true);
    shrink(w);
    w.SelectSubjectTab(tab);

    QCOMPARE(w.optLanguage[0]->isVisible(), languages);
    QCOMPARE(w.optLanguage[1]->isVisible(), languages);
    QCOMPARE(w.picAgency->isVisible(), agency);
    QCOMPARE(w.picAgency->isEnabled(), agency);
    QCOMPARE(w.picVelType->isVisible(), velType);
    QCOMPARE(w.picVelType->isEnabled(), velType);
    QCOMPARE(w.txtComment->isVisible(), comment);
    QVERIFY(w.cboSubject->isVisible());

    // Nothing is covered or cut off at the smallest size, whatever the tab needs;
    // a list beside a panel gives way only as far as the page lacks room.
    QTest::qWait(0);
    verifyNothingOverlaps(w);
    if (QTest::currentTestFailed())
        return;
    // The display column still shows a name of ten Chinese characters whole:
    // the box's right end lies past its last character.
    const QString name(10, QChar(0x836F));
    w.txtProName->setText(name);
    w.txtProName->setCursorPosition(0);
    QCOMPARE(w.txtProName->cursorPositionAt(QPoint(w.txtProName->width() - 3, w.txtProName->height() / 2)),
             int(name.size()));
    if (listHeight && w.cboSubject->height() < px(w, listHeight)) {
        const QWidget *last = agency ? w.picAgency : w.txtComment;
        QVERIFY(geometryIn(w, w.cboSubject->parentWidget()).bottom() - geometryIn(w, last).bottom() <= px(w, 240));
    }
    shrink(w);
    QVERIFY(w.frameGeometry().height() >= px(w, 7000));
    verifyNothingOverlaps(w);
    if (QTest::currentTestFailed())
        return;

    // With room to spare, a filling list takes extra height; a list beside a
    // panel stops at its design height.
    w.resize(w.width(), w.height() + px(w, 6000));
    QTest::qWait(0);
    const int before = w.cboSubject->height();
    w.resize(w.width(), w.height() + 100);
    QTRY_COMPARE(w.cboSubject->height(), listHeight ? before : before + 100);
    if (listHeight)
        QCOMPARE(w.cboSubject->height(), px(w, listHeight));
    if (agency)
        QVERIFY(geometryIn(w, w.picAgency).top() > geometryIn(w, w.cboSubject).bottom());
    if (comment) {
        QVERIFY(geometryIn(w, w.txtComment).top() > geometryIn(w, w.cboSubject).bottom());
        QVERIFY(geometryIn(w, w.picVelType).bottom() < geometryIn(w, w.cboSubject).top());
    }
}

void TestLayout::windowKeepsItsMinimumSize()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // It opens at its design size: the panels of other tabs do not count.
    QCOMPARE(w.size(), QSize(px(w, 10860), px(w, 6960)));
    const QSize minimum(px(w, 10000), px(w, 7000));
    QCOMPARE(w.MinimumOuterSize(), minimum);
    w.resize(200, 150);
    QTRY_VERIFY(w.frameGeometry().width() >= minimum.width());
    QVERIFY(w.frameGeometry().height() >= minimum.height());
    // Nothing inside is cut off at the minimum size.
    for (QWidget *c : {static_cast<QWidget *>(w.cmdHelp), static_cast<QWidget *>(w.txtDetail),
                       static_cast<QWidget *>(w.cboSubject)})
        QVERIFY(w.rect().contains(geometryIn(w, c)));
}

void TestLayout::buttonsSpanTheSubjectColumnWithoutWideningIt()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.optAction[1]->setChecked(true); // tab 6 has its widest caption, 查询结果
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The left column is as wide as its tab strip needs, or its design width;
    // whatever the buttons' style would like, the rest goes to the display column.
    QCOMPARE(w.tbsSubject->width(), qMax(px(w, 4800), w.tbsSubject->sizeHint().width()));
    const QRect tabs = geometryIn(w, w.tbsSubject);
    QCOMPARE(geometryIn(w, w.cmdAdd).left(), tabs.left());
    QCOMPARE(geometryIn(w, w.cmdClose).right(), tabs.right());
    QCOMPARE(geometryIn(w, w.cmdClear).left(), tabs.left());
    QCOMPARE(geometryIn(w, w.cmdHelp).right(), tabs.right());
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        QVERIFY(b->width() >= px(w, 855));
        QVERIFY(b->height() >= px(w, 350));
        const QSize caption = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        QVERIFY2(b->width() > caption.width() && b->height() > caption.height(), qPrintable(b->objectName()));
    }
    // Columns of the two rows line up.
    QCOMPARE(geometryIn(w, w.cmdCompress).left(), geometryIn(w, w.cmdSave).left());
    QCOMPARE(geometryIn(w, w.cmdAbout).left(), geometryIn(w, w.cmdQuery).left());
}

void TestLayout::extraWidthGoesToTheDisplayColumn()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<QWidget *> widening = {w.txtProName, w.txtCommName, w.lstEName, w.lstMIMS, w.cboType,
                                       w.txtManufacturer, w.cboDetail, w.txtDetail};
    const QList<QWidget *> steady = {w.cmdAdd, w.cmdDel,  w.cmdSave,  w.cmdQuery, w.cmdClose,  w.cmdClear,
                                     w.cmdCompress, w.cmdAbout, w.cmdHelp, w.cboSubject, w.tbsSubject};
    QList<QRect> wideBefore, steadyBefore;
    for (QWidget *c : widening)
        wideBefore << geometryIn(w, c);
    for (QWidget *c : steady)
        steadyBefore << geometryIn(w, c);

    const int d = 150;
    w.resize(w.width() + d, w.height());
    QTRY_COMPARE(w.txtProName->width(), wideBefore[0].width() + d);
    for (int i = 0; i < widening.size(); ++i) {
        QCOMPARE(geometryIn(w, widening[i]).width(), wideBefore[i].width() + d);
        QCOMPARE(geometryIn(w, widening[i]).left(), wideBefore[i].left());
    }
    for (int i = 0; i < steady.size(); ++i)
        QCOMPARE(geometryIn(w, steady[i]), steadyBefore[i]);
}

void TestLayout::extraHeightGoesToTheTabStripsAndButtonsStayAtTheBottom()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect add = geometryIn(w, w.cmdAdd), help = geometryIn(w, w.cmdHelp);
    const int detail = w.txtDetail->height();
    const int list = w.cboSubject->height();
    const QList<QWidget *> fixedDisplay = {w.txtProName, w.lstEName, w.lstMIMS, w.txtManufacturer};
    QList<QRect> displayBefore;
    for (QWidget *c : fixedDisplay)
        displayBefore << geometryIn(w, c);

    const int d = 120;
    w.resize(w.width(), w.height() + d);
    QTRY_COMPARE(w.txtDetail->height(), detail + d);
    QCOMPARE(w.cboSubject->height(), list + d);
    QCOMPARE(geometryIn(w, w.cmdAdd), add.translated(0, d));
    QCOMPARE(geometryIn(w, w.cmdHelp), help.translated(0, d));
    for (int i = 0; i < fixedDisplay.size(); ++i)
        QCOMPARE(geometryIn(w, fixedDisplay[i]), displayBefore[i]);

    // At any height: the subject page ends 120 twips above the first button
    // row, the rows are 60 apart, the second ends 120 above the client bottom;
    // the detail text ends 120 above its page, and the page 120 above the bottom.
    for (const int height : {w.height(), w.minimumHeight(), w.height() + 2 * d}) {
        w.resize(w.width(), height);
        QTRY_COMPARE(w.height(), height);
        const QRect page = geometryIn(w, w.cboSubject->parentWidget());
        const QRect detailPage = geometryIn(w, w.txtDetail->parentWidget());
        QCOMPARE(geometryIn(w, w.cmdAdd).top() - page.bottom() - 1, px(w, 120));
        QCOMPARE(geometryIn(w, w.cmdClear).top() - geometryIn(w, w.cmdAdd).bottom() - 1, px(w, 60));
        QCOMPARE(w.height() - geometryIn(w, w.cmdClear).bottom() - 1, px(w, 120));
        const QWidget *detailFrame = w.txtDetail->parentWidget(); // inside its border line
        QCOMPARE(detailFrame->mapTo(&w, detailFrame->contentsRect().bottomLeft()).y()
                     - geometryIn(w, w.txtDetail).bottom(),
                 px(w, 120));
        QCOMPARE(w.height() - detailPage.bottom() - 1, px(w, 120));
    }
}

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
