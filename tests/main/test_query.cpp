// The query: one statement per subject and language, the text as the whole
// LIKE pattern, the result tab with the current product re-selected.

#include "mainfixture.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Query mode, the given tab and language, the text typed into the value list.
void runQuery(frmMain &w, int tab, bool english, const QString &text)
{
    w.optAction[1]->setChecked(true);
    w.optLanguage[english ? 1 : 0]->setChecked(true);
    w.SelectSubjectTab(tab);
    w.cboSubject->edit()->setText(text);
    w.cmdQuery->click();
}

// Products added to the sample catalogue (id, trade name), and a second agent
// link of product 2, so a query on the agent finds both products.
void addQueryRows(const TempDb &db, const QList<QPair<int, QString>> &products)
{
    for (const auto &[id, name] : products)
        db.execute(QStringLiteral("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (?, ?)"), {id, name});
    db.execute(QStringLiteral("INSERT INTO VelAgencies (Pro_ID, Agen_ID) VALUES (?, ?)"), {2, 1});
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestQuery : public QObject {
    Q_OBJECT
private slots:
    void queryPerSubject_data();
    void queryPerSubject();
    void blankTextDoesNothing_data();
    void blankTextDoesNothing();
    void resultTabKeepsTheLastQuery();
    void invalidPatternIsReportedAtEveryFill();
    void pickingAResultMakesItCurrent();
    void queryByPinyinCode_data();
    void queryByPinyinCode();
};

void TestQuery::queryPerSubject_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QStringList amoxil = {"阿莫仙"};
    const QStringList both = {"阿莫仙", "芬必得"};
    QTest::newRow("trade name, exact") << 1 << false << "阿莫仙" << amoxil;
    QTest::newRow("trade name, *") << 1 << false << "*" << QStringList{"阿莫仙", "芬必得", "维生素C片", "O'Brien's"};
    QTest::newRow("trade name, ? and letter case") << 1 << false << "维生素?片" << QStringList{"维生素C片"};
    QTest::newRow("trade name, lower case") << 1 << false << "维生素c片" << QStringList{"维生素C片"};
    QTest::newRow("trade name, blanks around") << 1 << false << "  阿莫仙  " << amoxil;
    QTest::newRow("trade name, part without wildcard") << 1 << false << "阿莫" << QStringList{};
    QTest::newRow("trade name, quote is searched for") << 1 << false << "O'Brien*" << QStringList{"O'Brien's"};
    QTest::newRow("trade name, negated set") << 1 << false << "[!阿芬]*" << QStringList{"维生素C片", "O'Brien's"};
    QTest::newRow("trade name, # is a digit only") << 1 << false << "维生素#片" << QStringList{};
    QTest::newRow("English name, case ignored") << 1 << true << "AMOXIL" << amoxil;
    QTest::newRow("English name, range in any case") << 1 << true << "[a-f]*" << both;
    QTest::newRow("English name, product listed once") << 1 << true << "*" << both;
    QTest::newRow("common name, exact") << 2 << false << "阿莫西林" << amoxil;
    QTest::newRow("common name, part finds nothing") << 2 << false << "阿莫" << QStringList{};
    QTest::newRow("common name, prefix *") << 2 << false << "阿莫*" << amoxil;
    QTest::newRow("Chinese category") << 3 << false << "抗生素" << amoxil;
    QTest::newRow("English text in Chinese categories") << 3 << false << "Antibiotics" << QStringList{};
    QTest::newRow("English category") << 3 << true << "antibiotics" << amoxil;
    QTest::newRow("category, product listed once") << 3 << false << "*" << both;
    QTest::newRow("manufacturer") << 4 << false << "中美史克" << QStringList{"芬必得"};
    QTest::newRow("manufacturer, suffix *") << 4 << false << "*制药" << amoxil;
    QTest::newRow("manufacturer, set") << 4 << false << "[华中]*" << both;
    QTest::newRow("agent") << 5 << false << "康达医药" << both;
    QTest::newRow("agent, no contacts") << 5 << false << "远华代理" << QStringList{"芬必得"};
    QTest::newRow("agent, product listed once") << 5 << false << "*" << both;
}

void TestQuery::queryPerSubject()
{
    QFETCH(int, tab);
    QFETCH(bool, english);
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    MainFixture f;
    // A second matching English name and agent for product 2 must not list it twice.
    addQueryRows(f.db, {{4, QStringLiteral("O'Brien's")}});
    frmMain &w = *f.w;
    runQuery(w, tab, english, text);

    QCOMPARE(w.SubjectTab(), int(kTabResult));
    QCOMPARE(w.tbsSubject->tabText(kTabResult - 1), QStringLiteral("查询结果"));
    QCOMPARE(sorted(Entries(*w.cboSubject)), sorted(found));
    QCOMPARE(f.msgs.count(), 0);
    // The current product (the first, 阿莫仙) is re-selected when it is among the results.
    QCOMPARE(Module1::glProID, 1);
    const int at = Entries(*w.cboSubject).indexOf(QStringLiteral("阿莫仙"));
    QCOMPARE(w.cboSubject->ListIndex(), at);
    QCOMPARE(w.txtProName->text(), QStringLiteral("阿莫仙"));
}

void TestQuery::blankTextDoesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TestQuery::blankTextDoesNothing()
{
    QFETCH(QString, text);
    MainFixture f;
    frmMain &w = *f.w;
    runQuery(w, kTabCommName, false, text);
    QCOMPARE(w.SubjectTab(), int(kTabCommName));
    QVERIFY(Module1::gsQuerySQL.isEmpty());
    QCOMPARE(f.msgs.count(), 0);
}

void TestQuery::resultTabKeepsTheLastQuery()
{
    MainFixture f;
    frmMain &w = *f.w;
    runQuery(w, kTabManufacturer, false, QStringLiteral("中美史克"));
    const QuerySql first = Module1::gsQuerySQL;
    QCOMPARE(Entries(*w.cboSubject), QStringList{"芬必得"});
    QCOMPARE(w.cboSubject->ListIndex(), -1); // current product 阿莫仙 is not among them
    QCOMPARE(w.txtProName->text(), QStringLiteral("阿莫仙"));

    // Querying on the result tab itself keeps the statement.
    w.cboSubject->edit()->setText(QStringLiteral("阿莫仙"));
    w.cmdQuery->click();
    QCOMPARE(Module1::gsQuerySQL.sql, first.sql);
    QCOMPARE(Module1::gsQuerySQL.params, first.params);
    QCOMPARE(Entries(*w.cboSubject), QStringList{"芬必得"});

    // The result survives the maintenance mode, where tab 6 lists sections.
    w.optAction[0]->setChecked(true);
    QCOMPARE(w.cboSubject->ListCount(), 11);
    w.optAction[1]->setChecked(true);
    QCOMPARE(Entries(*w.cboSubject), QStringList{"芬必得"});
}

void TestQuery::invalidPatternIsReportedAtEveryFill()
{
    MainFixture f;
    frmMain &w = *f.w;
    runQuery(w, kTabManufacturer, false, QStringLiteral("中美史克"));
    QCOMPARE(Entries(*w.cboSubject), QStringList{"芬必得"});

    // An unclosed set still becomes the query; its fill fails and keeps the old list.
    w.SelectSubjectTab(kTabVelName);
    const QStringList tradeNames = Entries(*w.cboSubject);
    w.cboSubject->edit()->setText(QStringLiteral("[阿莫仙"));
    w.cmdQuery->click();
    QCOMPARE(w.SubjectTab(), int(kTabResult));
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().icon(), int(vbExclamation));
    QCOMPARE(f.msgs.last().title, kAppTitle);
    QVERIFY(f.msgs.last().prompt.contains(QStringLiteral("[阿莫仙")));
    QCOMPARE(Entries(*w.cboSubject), tradeNames);
    QCOMPARE(Module1::glProID, 1);
    QCOMPARE(w.txtProName->text(), QStringLiteral("阿莫仙"));

    // Every later fill of the result tab reports it again, until a new query.
    w.optAction[0]->setChecked(true);
    QCOMPARE(f.msgs.count(), 1);
    w.optAction[1]->setChecked(true);
    QCOMPARE(f.msgs.count(), 2);
    runQuery(w, kTabVelName, false, QStringLiteral("芬必得"));
    QCOMPARE(f.msgs.count(), 2);
    QCOMPARE(Entries(*w.cboSubject), QStringList{"芬必得"});
}

void TestQuery::pickingAResultMakesItCurrent()
{
    MainFixture f;
    frmMain &w = *f.w;
    runQuery(w, kTabVelName, false, QStringLiteral("*"));
    const int at = Entries(*w.cboSubject).indexOf(QStringLiteral("维生素C片"));
    QVERIFY(at >= 0);
    w.cboSubject->SetListIndex(at);
    QCOMPARE(Module1::glProID, 3);
    QCOMPARE(w.txtProName->text(), QStringLiteral("维生素C片"));

    // A pattern that matches a long list: every product once, any of them can be picked.
    for (int id = 10; id < 130; ++id)
        f.db.execute(QStringLiteral("INSERT INTO ProductName (Pro_ID, ProductName, Manu_ID) VALUES (?, ?, ?)"),
                     {id, QStringLiteral("药品%1").arg(id), 2});
    runQuery(w, kTabManufacturer, false, QStringLiteral("*"));
    QCOMPARE(w.cboSubject->ListCount(), 122);
    QCOMPARE(w.cboSubject->ListIndex(), -1); // 维生素C片 has no manufacturer
    const int last = Entries(*w.cboSubject).indexOf(QStringLiteral("药品129"));
    QVERIFY(last >= 0);
    w.cboSubject->SetListIndex(last);
    QCOMPARE(Module1::glProID, 129);
    QCOMPARE(w.txtProName->text(), QStringLiteral("药品129"));
    QCOMPARE(w.txtManufacturer->text(), QStringLiteral("中美史克"));
    QCOMPARE(f.msgs.count(), 0);
}

void TestQuery::queryByPinyinCode_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // in list order
    QTest::newRow("trade name") << 1 << false << "amx" << QStringList{"阿莫仙"};
    QTest::newRow("capitals") << 1 << false << "AMX" << QStringList{"阿莫仙"};
    QTest::newRow("Latin letters of a name stay") << 1 << false << "wsscp" << QStringList{"维生素C片"};
    QTest::newRow("polyphones, in pinyin order") << 1 << false << "c" << QStringList{"长春新碱", "重组人胰岛素"};
    QTest::newRow("code of a longer name") << 1 << false << "czry" << QStringList{"重组人胰岛素"};
    QTest::newRow("common name") << 2 << false << "amxl" << QStringList{"阿莫仙"};
    QTest::newRow("Chinese category") << 3 << false << "kss" << QStringList{"阿莫仙"};
    QTest::newRow("manufacturer") << 4 << false << "zmsk" << QStringList{"芬必得"};
    QTest::newRow("agent, in pinyin order") << 5 << false << "kd" << QStringList{"阿莫仙", "芬必得"};
    QTest::newRow("no code begins so") << 1 << false << "zz" << QStringList{};
    QTest::newRow("English names keep LIKE") << 1 << true << "amx" << QStringList{};
    QTest::newRow("English categories keep LIKE") << 3 << true << "anti" << QStringList{};
    QTest::newRow("a wildcard keeps LIKE") << 1 << false << "amx*" << QStringList{};
}

// A query text of Latin letters and digits without wildcards also finds the
// values whose 拼音码 begins with it, in pinyin order.
void TestQuery::queryByPinyinCode()
{
    QFETCH(int, tab);
    QFETCH(bool, english);
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    MainFixture f;
    addQueryRows(f.db, {{5, QStringLiteral("重组人胰岛素")}, {6, QStringLiteral("长春新碱")}});
    frmMain &w = *f.w;
    runQuery(w, tab, english, text);

    QCOMPARE(w.SubjectTab(), int(kTabResult));
    QCOMPARE(Entries(*w.cboSubject), found);
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(Module1::glProID, 1); // the query changes no current product
}

QTEST_MAIN(TestQuery)
#include "test_query.moc"
