// The full-text search window driven as a user drives it: hits and their count,
// the section choice, pages loaded as the list scrolls, a chosen hit shown in
// the main window, bad queries and failures told without losing anything, Ctrl+F.

#include "db/fulltext.h"
#include "main/frmsearch.h"
#include "mainfixture.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// The sample catalogue with sections that mention 孕妇 (ids as in tempdb.h):
//   阿莫仙 胶囊    禁忌 once, 注意事项 without it
//   阿莫仙 片剂    注意事项 once
//   芬必得 缓释胶囊 禁忌 once, 注意事项 twice (with 慎用)
//   维生素C片 片剂  no mention
void addSections(Database &db)
{
    const QString set = QStringLiteral("UPDATE DosageStyle SET 禁忌=?, 注意事项=? WHERE Pro_ID=? AND 剂型=?");
    db.Execute(set, {"对青霉素过敏者禁用。孕妇慎用。", "用药期间注意过敏反应。", 1, "胶囊"});
    db.Execute(set, {QVariant(), "孕妇及哺乳期妇女应在医师指导下使用。", 1, "片剂"});
    db.Execute(set, {"孕妇禁用。", "哺乳期妇女禁用;老年人慎用,孕妇尤其应避免。\n如需使用,孕妇应先咨询医师。", 2,
                     "缓释胶囊"});
    db.Execute(QStringLiteral("INSERT INTO DosageStyle (Pro_ID, 剂型, 成份) VALUES (?, ?, ?)"),
               {3, "片剂", "维生素C 100mg"});
}

// The sections are written after the database (and its index) was made: the
// search indexes them as any later write.
struct SearchFixture : MainFixture {
    SearchFixture() { addSections(Module1::Db()); }

    // The window as Ctrl+F opens it.
    frmSearch &open()
    {
        w->cmdSearch_Click();
        auto *found = w->findChild<frmSearch *>();
        if (!found)
            qFatal("no search window");
        return *found;
    }
};

void search(frmSearch &s, const QString &text, int section = -1)
{
    s.txtQuery->setText(text);
    s.cboSection->setCurrentIndex(section + 1);
    QTest::keyClick(s.txtQuery, Qt::Key_Return);
}

// Each row as "product/form/section".
QStringList rows(const frmSearch &s)
{
    const QAbstractItemModel *m = s.grdResults->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << QStringList{m->index(r, 0).data().toString(), m->index(r, 1).data().toString(),
                           m->index(r, 2).data().toString()}
                   .join(QLatin1Char('/'));
    return out;
}

// What the marks of a text cover.
QStringList marked(const QString &text, const TextRanges &marks)
{
    QStringList out;
    for (const auto &[start, length] : marks)
        out << text.mid(start, length);
    return out;
}

QStringList markedInDetail(const frmMain &w)
{
    QStringList out;
    for (const QTextEdit::ExtraSelection &mark : w.txtDetail->extraSelections())
        out << mark.cursor.selectedText();
    return out;
}

int row(const frmSearch &s, const QString &wanted)
{
    return int(rows(s).indexOf(wanted));
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void hitsAndCount_data();
    void hitsAndCount();
    void snippetMarksTheTerms();
    void pagesLoadAsTheListScrolls();
    void choosingAHitShowsItInTheMainWindow_data();
    void choosingAHitShowsItInTheMainWindow();
    void hitGoneSinceTheSearchIsTold_data();
    void hitGoneSinceTheSearchIsTold();
    void badQueryIsToldAndLosesNothing_data();
    void badQueryIsToldAndLosesNothing();
    void ctrlFOpensOneWindow();
};

void TestSearch::hitsAndCount_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("section"); // empty: all sections
    QTest::addColumn<QStringList>("expected");
    const QString forbidden = QStringLiteral("阿莫仙/胶囊/禁忌");
    QTest::newRow("all sections, rows as indexed, sections in caption order")
        << "孕妇" << QString()
        << QStringList{forbidden, "阿莫仙/片剂/注意事项", "芬必得/缓释胶囊/禁忌", "芬必得/缓释胶囊/注意事项"};
    QTest::newRow("one section") << "孕妇" << "禁忌" << QStringList{forbidden, "芬必得/缓释胶囊/禁忌"};
    QTest::newRow("every term (AND)") << "孕妇 慎用" << QString()
                                      << QStringList{forbidden, "芬必得/缓释胶囊/注意事项"};
    QTest::newRow("phrase as written") << "\"孕妇慎用\"" << QString() << QStringList{forbidden};
    QTest::newRow("one character, one section") << "敏" << "注意事项" << QStringList{"阿莫仙/胶囊/注意事项"};
    QTest::newRow("Latin letters ignore case") << "MG" << QString() << QStringList{"维生素C片/片剂/成份"};
    QTest::newRow("no hit") << "华法林" << QString() << QStringList{};
}

void TestSearch::hitsAndCount()
{
    QFETCH(QString, query);
    QFETCH(QString, section);
    QFETCH(QStringList, expected);
    SearchFixture f;
    frmSearch &s = f.open();
    search(s, query, section.isEmpty() ? -1 : int(kSectionCaptions.indexOf(section)));
    QCOMPARE(rows(s), expected);
    QCOMPARE(s.lblCount->text(), QStringLiteral("共 %1 处").arg(expected.size()));
    QCOMPARE(f.msgs.count(), 0);
    // The first hit is current, so Enter chooses it at once.
    QCOMPARE(s.grdResults->currentIndex().row(), expected.isEmpty() ? -1 : 0);

    // Another section choice searches again with the same text.
    if (section.isEmpty() && !expected.isEmpty()) {
        QTest::keyClick(s.cboSection, Qt::Key_End); // the last section, 理化特性
        QCOMPARE(s.cboSection->currentText(), kSectionCaptions.last());
        QCOMPARE(rows(s), QStringList());
        QCOMPARE(s.lblCount->text(), QStringLiteral("共 0 处"));
    }
}

void TestSearch::snippetMarksTheTerms()
{
    SearchFixture f;
    frmSearch &s = f.open();
    search(s, "孕妇 慎用");
    const QAbstractItemModel *m = s.grdResults->model();
    const int r = row(s, "芬必得/缓释胶囊/注意事项");
    const QModelIndex snippet = m->index(r, SearchResultModel::ColSnippet);
    const QStringList terms = marked(s.Results()->Hit(r).snippet,
                                     snippet.data(SearchResultModel::MarksRole).value<TextRanges>());
    QVERIFY2(terms.contains("孕妇") && terms.contains("慎用"), qPrintable(terms.join(',')));
    for (const QString &term : terms)
        QVERIFY2(term == "孕妇" || term == "慎用", qPrintable(term));
    // Shown on one line: the line break in the text does not cut the snippet.
    QVERIFY(!snippet.data().toString().contains(QLatin1Char('\n')));
    QCOMPARE(snippet.data().toString().size(), s.Results()->Hit(r).snippet.size());

    // The marked snippet is drawn without trouble, selected or not.
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.grdResults->selectRow(r);
    QVERIFY(!s.grdResults->grab().isNull());
}

void TestSearch::pagesLoadAsTheListScrolls()
{
    SearchFixture f;
    {
        Database &db = Module1::Db();
        Transaction t(db);
        for (int i = 0; i < 250; ++i) {
            const int id = 100 + i;
            db.Execute(QStringLiteral("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (?, ?)"),
                       {id, QStringLiteral("产品%1").arg(i, 3, 10, QLatin1Char('0'))});
            db.Execute(QStringLiteral("INSERT INTO DosageStyle (Pro_ID, 剂型, 储藏) VALUES (?, ?, ?)"),
                       {id, "注射液", "遮光,2～8℃冷藏保存。"});
        }
        t.Commit();
    }
    frmSearch &s = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    search(s, "冷藏");
    // More than a page: the first page is shown before the hits are counted.
    QCOMPARE(s.lblCount->text(), QStringLiteral("正在统计…"));
    QTRY_COMPARE(s.lblCount->text(), QStringLiteral("共 250 处"));

    // One page at first; each scroll to the end of the list loads the next.
    QList<int> loaded{s.grdResults->model()->rowCount()};
    for (int step = 0; step < 5 && loaded.last() < 250; ++step) {
        QCoreApplication::processEvents(); // the view lays out the rows it was given
        QScrollBar *bar = s.grdResults->verticalScrollBar();
        bar->setValue(bar->maximum());
        loaded << s.grdResults->model()->rowCount();
    }
    QCOMPARE(loaded, (QList<int>{100, 200, 250}));
    QVERIFY(!s.grdResults->model()->canFetchMore({}));
    QStringList expected;
    for (int i = 0; i < 250; ++i)
        expected << QStringLiteral("产品%1/注射液/储藏").arg(i, 3, 10, QLatin1Char('0'));
    QCOMPARE(rows(s), expected); // pages join without a gap or a repeat
    QCOMPARE(f.msgs.count(), 0);
}

void TestSearch::choosingAHitShowsItInTheMainWindow_data()
{
    QTest::addColumn<bool>("maintenance");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("query mode, Enter") << false << false;
    QTest::newRow("maintenance mode, double-click") << true << true;
}

void TestSearch::choosingAHitShowsItInTheMainWindow()
{
    QFETCH(bool, maintenance);
    QFETCH(bool, doubleClick);
    SearchFixture f;
    frmMain &w = *f.w;
    w.optAction[maintenance ? 0 : 1]->setChecked(true);
    PickProduct(w, 1);
    w.optLanguage[1]->setChecked(true);
    w.SelectSubjectTab(kTabManufacturer); // away from the trade names
    w.SelectDetailPage(kPageAgency);
    frmSearch &s = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    search(s, "孕妇 慎用");
    const int r = row(s, "芬必得/缓释胶囊/注意事项");
    QVERIFY(r >= 0);
    s.grdResults->setCurrentIndex(s.grdResults->model()->index(r, 0));
    if (doubleClick) {
        const QRect cell = s.grdResults->visualRect(s.grdResults->model()->index(r, SearchResultModel::ColSnippet));
        // A double-click as the system delivers it: press, release, double-click, release.
        QTest::mouseClick(s.grdResults->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(s.grdResults->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(s.grdResults->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        s.grdResults->setFocus();
        QTest::keyClick(s.grdResults, Qt::Key_Return);
    }

    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(Module1::glProID, 2);
    QCOMPARE(w.MaintenanceMode(), maintenance); // the mode stays
    QCOMPARE(w.SubjectTab(), int(kTabVelName));
    QVERIFY(w.optLanguage[0]->isChecked());
    QCOMPARE(w.cboSubject->ItemData(w.cboSubject->ListIndex()), 2);
    QCOMPARE(w.txtProName->text(), QStringLiteral("芬必得"));
    QCOMPARE(w.cboTypeList->Text(), QStringLiteral("缓释胶囊"));
    QCOMPARE(w.DetailPage(), int(kPageOther));
    QCOMPARE(w.cboDetailList->Text(), QStringLiteral("注意事项"));
    QVERIFY(w.txtDetail->toPlainText().startsWith(QStringLiteral("哺乳期妇女禁用")));
    // Every occurrence is marked, in order; the first is selected.
    QCOMPARE(markedInDetail(w), (QStringList{"慎用", "孕妇", "孕妇"}));
    QCOMPARE(w.txtDetail->textCursor().selectedText(), QStringLiteral("慎用"));
    QVERIFY(s.isVisible()); // open for the next hit

    // The next hit of the same product moves the marks to its section.
    s.grdResults->setCurrentIndex(s.grdResults->model()->index(row(s, "阿莫仙/胶囊/禁忌"), 0));
    QTest::keyClick(s.grdResults, Qt::Key_Enter);
    QCOMPARE(Module1::glProID, 1);
    QCOMPARE(w.cboTypeList->Text(), QStringLiteral("胶囊"));
    QCOMPARE(w.cboDetailList->Text(), QStringLiteral("禁忌"));
    QCOMPARE(markedInDetail(w), QStringList{"孕妇慎用"}); // terms side by side: one mark
    // Another section shows its text without marks.
    w.cboDetailList->SetListIndex(int(kSectionCaptions.indexOf(QStringLiteral("注意事项"))));
    QCOMPARE(w.txtDetail->toPlainText(), QStringLiteral("用药期间注意过敏反应。"));
    QVERIFY(w.txtDetail->extraSelections().isEmpty());
}

void TestSearch::hitGoneSinceTheSearchIsTold_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("product deleted") << "DELETE FROM ProductName WHERE Pro_ID=2"
                                     << "找不到商品“芬必得”,它可能已被删除。请重新检索。";
    QTest::newRow("form renamed") << "UPDATE DosageStyle SET 剂型='胶囊' WHERE Pro_ID=2"
                                  << "商品“芬必得”已没有剂型“缓释胶囊”,它可能已被修改。请重新检索。";
}

void TestSearch::hitGoneSinceTheSearchIsTold()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    SearchFixture f;
    frmMain &w = *f.w;
    PickProduct(w, 1);
    w.SelectSubjectTab(kTabManufacturer);
    frmSearch &s = f.open();
    search(s, "孕妇");
    Module1::Db().Execute(change);
    s.grdResults_Activated(s.grdResults->model()->index(row(s, "芬必得/缓释胶囊/禁忌"), 0));
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().prompt, message);
    QCOMPARE(f.msgs.last().icon(), int(vbExclamation));
    // Nothing changes: the current product, the tab.
    QCOMPARE(Module1::glProID, 1);
    QCOMPARE(w.txtProName->text(), QStringLiteral("阿莫仙"));
    QCOMPARE(w.SubjectTab(), int(kTabManufacturer));
}

void TestSearch::badQueryIsToldAndLosesNothing_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("closed"); // the database is closed before the search
    QTest::addColumn<QString>("message");
    QTest::newRow("unmatched quote") << "孕妇 \"慎用" << false << QString();
    QTest::newRow("no term") << "   " << false << QString();
    QTest::newRow("database closed") << "过敏" << true << QStringLiteral("无法检索:\r\n数据库没有打开。");
}

void TestSearch::badQueryIsToldAndLosesNothing()
{
    QFETCH(QString, query);
    QFETCH(bool, closed);
    QFETCH(QString, message);
    if (message.isEmpty()) { // the query's own fault, in the words the search gives it
        try {
            SearchTerms(query);
            QFAIL("the query is accepted");
        } catch (const DbError &e) {
            message = e.description();
        }
    }
    SearchFixture f;
    frmSearch &s = f.open();
    search(s, "孕妇");
    const QStringList before = rows(s);
    QCOMPARE(before.size(), 4);
    if (closed)
        Module1::CloseDb();
    search(s, query);
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().prompt, message);
    QVERIFY2(message.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(message));
    QCOMPARE(f.msgs.last().icon(), int(vbExclamation));
    // The query stays as typed, and the hits and count of the search before.
    QCOMPARE(s.txtQuery->text(), query);
    QCOMPARE(rows(s), before);
    QCOMPARE(s.lblCount->text(), QStringLiteral("共 4 处"));
}

void TestSearch::ctrlFOpensOneWindow()
{
    SearchFixture f;
    frmMain &w = *f.w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.findChild<frmSearch *>() == nullptr);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F, Qt::ControlModifier);
    auto *s = w.findChild<frmSearch *>();
    QVERIFY(s);
    QVERIFY(s->isVisible());
    QVERIFY(s->isWindow());
    QVERIFY(!s->isModal());
    QCOMPARE(s->windowTitle(), QStringLiteral("全文检索"));
    QCOMPARE(s->cboSection->count(), 12);
    QCOMPARE(s->cboSection->itemText(0), QStringLiteral("全部章节"));
    QTRY_COMPARE(QApplication::focusWidget(), s->txtQuery);

    // Again, by key or button, the same window comes forward, even once closed.
    s->txtQuery->setText("孕妇");
    s->close();
    w.activateWindow();
    QTRY_VERIFY(w.isActiveWindow());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F, Qt::ControlModifier);
    w.cmdSearch->click();
    QCOMPARE(w.findChildren<frmSearch *>().size(), 1);
    QVERIFY(s->isVisible());
    QCOMPARE(s->txtQuery->text(), QStringLiteral("孕妇"));
    QCOMPARE(s->txtQuery->selectedText(), QStringLiteral("孕妇")); // typing replaces it
    QCOMPARE(f.msgs.count(), 0);
}

QTEST_MAIN(TestSearch)
#include "test_search.moc"
