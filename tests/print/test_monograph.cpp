// A product's monograph as PDF, read back with poppler-utils: what is printed,
// in which order, in which font, and how a long section runs over pages.

#include "demo_catalogue.h"
#include "pdftext.h"
#include "print/monographdocument.h"
#include "tempdb.h"

#include "db/msgbox.h"
#include "db/schema.h"
#include "db/statements.h"

#include <QCollator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

QString U(const char *text) { return QString::fromUtf8(text); }

const tool::DemoProduct &DemoProductNamed(const QString &name)
{
    for (const auto *group : {&tool::DemoProductsAntiInfective(), &tool::DemoProductsChronic()})
        for (const tool::DemoProduct &p : *group)
            if (U(p.tradeName) == name)
                return p;
    qFatal("no demo product of that name");
}

const tool::DemoAgent &DemoAgentNamed(const QString &name)
{
    for (const tool::DemoAgent &a : tool::DemoAgents())
        if (U(a.name) == name)
            return a;
    qFatal("no demo agent of that name");
}

// The pages' text without each page's header and footer lines.
QString BodyText(const QStringList &pages, const QString &header)
{
    static const QRegularExpression footer(QStringLiteral("第\\s*\\d+\\s*页\\s*/\\s*共\\s*\\d+\\s*页"));
    QStringList lines;
    for (const QString &page : pages)
        for (const QString &line : page.split(QLatin1Char('\n')))
            if (!line.contains(footer) && !(line.contains(kAppTitle) && line.contains(header)))
                lines << line;
    return lines.join(QLatin1Char('\n'));
}

QString Section(Database &db, qint32 proId, const QString &form, const QString &caption)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT %1 FROM DosageStyle WHERE Pro_ID=? AND 剂型=?").arg(caption),
                               {proId, form}, dbReadOnly);
    return rs->Eof() ? QString() : rs->Value(0).toString();
}

} // namespace

class TestMonograph : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void demoProductPrintsEverythingInOrder();
    void longSectionRunsOverNumberedPages();
    void oneFormOrAllAndEmptySections();
    void findProduct_data();
    void findProduct();
    void unwritablePathLeavesNothing();

private:
    QTemporaryDir dir_;
    std::unique_ptr<TempDb> names_; // the sample data with names of digits and a shared name
};

void TestMonograph::initTestCase()
{
    names_ = std::make_unique<TempDb>();
    names_->execute(
        QStringLiteral("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (4, '999'), (5, '1'), (6, '芬必得')"));
}

void TestMonograph::demoProductPrintsEverythingInOrder()
{
    const QString path = dir_.filePath(QStringLiteral("demo.mdb"));
    std::unique_ptr<Database> db = CreateDatabase(path, TempDb::kPassword);
    CreateSchema(*db);
    {
        Transaction t(*db);
        tool::InsertDemoCatalogue(*db);
        t.Commit();
    }

    const tool::DemoProduct &demo = DemoProductNamed(QStringLiteral("阿莫西林"));
    const qint32 id = FindProduct(*db, U(demo.tradeName));
    QVERIFY(id > 0);
    std::optional<Monograph> m = ReadMonograph(*db, id);
    QVERIFY(m);
    const QString pdf = dir_.filePath(QStringLiteral("demo.pdf"));
    const int pages = WriteMonographPdf(MonographDocument(std::move(*m)), pdf);
    QVERIFY(pages >= 1);

    // Expected from the catalogue's source data and the stored sections, not from the reader.
    QStringList expected{U(demo.tradeName), QStringLiteral("通用名"), U(demo.commonName), QStringLiteral("英文名")};
    QStringList english;
    for (const char *name : demo.englishNames)
        english << U(name);
    english.sort(Qt::CaseInsensitive);
    expected << english << QStringLiteral("MIMS分类(中文)");
    for (const char *kind : demo.kindsChinese)
        expected << U(kind);
    expected << QStringLiteral("MIMS分类(英文)");
    for (const char *kind : demo.kindsEnglish)
        expected << U(kind);
    expected << QStringLiteral("制造商") << U(demo.manufacturer) << QStringLiteral("代理商");
    QVERIFY(demo.agents.size() >= 2);
    for (const char *name : demo.agents) {
        const tool::DemoAgent &agent = DemoAgentNamed(U(name));
        expected << U(agent.name);
        const char *contacts[] = {agent.contact, agent.address, agent.phone, agent.pager, agent.mobile};
        for (int i = 0; i < 5; ++i)
            expected << schema::kAgentContactColumns[i] + QLatin1Char(':') + U(contacts[i] ? contacts[i] : "");
    }
    QStringList forms;
    for (const tool::DemoForm &f : demo.forms)
        forms << U(f.name);
    QVERIFY(forms.size() >= 2);
    QCollator pinyin(QLocale(QLocale::Chinese, QLocale::China));
    std::sort(forms.begin(), forms.end(), pinyin);
    for (const QString &form : forms) {
        expected << QStringLiteral("剂型: ") + form;
        for (const QString &caption : kSectionCaptions) {
            const QString text = Section(*db, id, form, caption);
            QVERIFY(!text.isEmpty());
            expected << caption << text;
        }
    }
    db->Close();

    const QStringList pageTexts = PdfPages(pdf);
    QCOMPARE(pageTexts.size(), pages);
    const QString body = BodyText(pageTexts, U(demo.tradeName));
    QString missing;
    QVERIFY2(InOrder(body, expected, &missing), qPrintable(QStringLiteral("missing or out of order: ") + missing));
    // The demo mark is printed as stored: at the start of every form's 成份.
    QCOMPARE(Squeezed(body).count(Squeezed(QStringLiteral("成份") + U(tool::kDemoMark))), forms.size());

    // Every font is embedded, and the Chinese text is set in WenQuanYi Micro Hei.
    const QList<PdfFont> fonts = PdfFonts(pdf);
    QVERIFY(!fonts.isEmpty());
    bool wenquanyi = false;
    for (const PdfFont &font : fonts) {
        QVERIFY2(font.embedded, qPrintable(font.name));
        wenquanyi = wenquanyi || font.name.contains(QLatin1String("WenQuanYiMicroHei"));
    }
    QVERIFY(wenquanyi);
}

void TestMonograph::longSectionRunsOverNumberedPages()
{
    TempDb tdb;
    QStringList paragraphs;
    for (int i = 1; i <= 400; ++i)
        paragraphs << QStringLiteral("第%1段: 本段为长文本分页检查。").arg(i, 4, 10, QLatin1Char('0'));
    // Stored with CR LF line ends, as the old editor wrote them.
    tdb.execute(QStringLiteral("UPDATE DosageStyle SET 适应症=? WHERE Pro_ID=1 AND 剂型='胶囊'"),
                {paragraphs.join(QStringLiteral("\r\n"))});
    std::unique_ptr<Database> db = tdb.open();
    std::optional<Monograph> m = ReadMonograph(*db, 1, QStringLiteral("胶囊"));
    db->Close();
    QVERIFY(m);
    const QDate date(2026, 3, 7);
    const QString pdf = dir_.filePath(QStringLiteral("long.pdf"));
    const int pages = WriteMonographPdf(MonographDocument(std::move(*m), date), pdf);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    const QStringList pageTexts = PdfPages(pdf);
    QCOMPARE(pageTexts.size(), pages);
    for (int n = 1; n <= pages; ++n) {
        const QString page = Squeezed(pageTexts[n - 1]);
        QVERIFY2(page.contains(QStringLiteral("第%1页/共%2页").arg(n).arg(pages)), qPrintable(QString::number(n)));
        QVERIFY(page.contains(QStringLiteral("2026-03-07")));
        QVERIFY(page.startsWith(QStringLiteral("阿莫仙") + kAppTitle));
    }
    // No page ends in a heading or caption whose text starts the next page.
    for (int n = 1; n < pages; ++n) {
        QStringList lines = BodyText({pageTexts[n - 1]}, QStringLiteral("阿莫仙")).split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        QVERIFY(!lines.isEmpty());
        const QString last = lines.last().trimmed();
        QVERIFY2(!kSectionCaptions.contains(last) && !last.startsWith(QStringLiteral("剂型")),
                 qPrintable(QStringLiteral("page %1 ends in %2").arg(n).arg(last)));
    }
    // Each paragraph once, in order, whole on one page: nothing lost or doubled at a break.
    const QString body = BodyText(pageTexts, QStringLiteral("阿莫仙"));
    QVERIFY(InOrder(body, paragraphs));
    const QString all = Squeezed(body);
    for (const QString &p : paragraphs)
        QCOMPARE(all.count(Squeezed(p)), 1);
    // The section's caption and the sections after it come once too, the latter after the long text.
    QCOMPARE(all.count(QStringLiteral("适应症")), 1);
    QString missing;
    QVERIFY2(InOrder(body, {paragraphs.last(), QStringLiteral("价格"), QStringLiteral("每盒12.50元"),
                            QStringLiteral("理化特性")}, &missing),
             qPrintable(missing + QLatin1Char('\n') + body.right(600)));
}

void TestMonograph::oneFormOrAllAndEmptySections()
{
    TempDb tdb;
    std::unique_ptr<Database> db = tdb.open();
    // Product 1: 胶囊 with 成份, 适应症 and 价格; 片剂 with every section Null.
    std::optional<Monograph> all = ReadMonograph(*db, 1);
    std::optional<Monograph> tablet = ReadMonograph(*db, 1, QStringLiteral("片剂"));
    // Product 3 has no common name, manufacturer, category, agent or form.
    std::optional<Monograph> bare = ReadMonograph(*db, 3);
    try {
        ReadMonograph(*db, 1, QStringLiteral("注射液"));
        QFAIL("a form the product lacks was printed");
    } catch (const DbError &e) {
        QVERIFY(e.description().contains(QStringLiteral("注射液")));
        QVERIFY(e.description().contains(QStringLiteral("胶囊、片剂")));
    }
    QVERIFY(!ReadMonograph(*db, 99));
    db->Close();
    QVERIFY(all && tablet && bare);

    const auto text = [this](Monograph m, const QString &name) {
        const QString pdf = dir_.filePath(name);
        const QString header = m.tradeName;
        WriteMonographPdf(MonographDocument(std::move(m)), pdf);
        return BodyText(PdfPages(pdf), header);
    };
    const QString both = text(*all, QStringLiteral("all.pdf"));
    QVERIFY(InOrder(both, {QStringLiteral("剂型: 胶囊"), QStringLiteral("成份"), QStringLiteral("阿莫西林 0.25g"),
                           QStringLiteral("适应症"), QStringLiteral("敏感菌所致的感染"), QStringLiteral("用量用法"),
                           kSectionNotFilled, QStringLiteral("剂型: 片剂")}));

    // Only the chosen form; its eleven Null sections keep their captions, each marked as not filled.
    const QString one = text(*tablet, QStringLiteral("tablet.pdf"));
    QVERIFY(!Squeezed(one).contains(QStringLiteral("胶囊")));
    QStringList captions{QStringLiteral("剂型: 片剂")};
    for (const QString &caption : kSectionCaptions)
        captions << caption << kSectionNotFilled;
    QVERIFY(InOrder(one, captions));
    QCOMPARE(Squeezed(one).count(kSectionNotFilled), kSectionCaptions.size());

    const QString none = text(*bare, QStringLiteral("bare.pdf"));
    QVERIFY(InOrder(none, {QStringLiteral("维生素C片"), QStringLiteral("通用名: (无)"), QStringLiteral("制造商: (无)"),
                           QStringLiteral("代理商"), QStringLiteral("(无)"), QStringLiteral("剂型"),
                           QStringLiteral("(无)")}));
}

void TestMonograph::findProduct_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("expected"); // -1: refused as ambiguous

    QTest::newRow("id") << QStringLiteral("2") << 2;
    QTest::newRow("trade name") << QStringLiteral("维生素C片") << 3;
    QTest::newRow("name is not a pattern") << QStringLiteral("维生素*") << 0;
    QTest::newRow("name in other case") << QStringLiteral("维生素c片") << 0;
    QTest::newRow("unknown id") << QStringLiteral("99") << 0;
    QTest::newRow("digits that name a product") << QStringLiteral("999") << 4;
    QTest::newRow("id wins over a name of digits") << QStringLiteral("1") << 1;
    QTest::newRow("not a canonical id") << QStringLiteral("01") << 0;
    QTest::newRow("shared name") << QStringLiteral("芬必得") << -1;
}

void TestMonograph::findProduct()
{
    QFETCH(QString, given);
    QFETCH(int, expected);
    std::unique_ptr<Database> db = names_->open();
    try {
        QCOMPARE(FindProduct(*db, given), expected);
    } catch (const DbError &e) {
        QCOMPARE(expected, -1);
        QVERIFY(e.description().contains(QStringLiteral("2, 6")));
    }
}

void TestMonograph::unwritablePathLeavesNothing()
{
    TempDb tdb;
    std::unique_ptr<Database> db = tdb.open();
    std::optional<Monograph> m = ReadMonograph(*db, 1);
    db->Close();
    const MonographDocument document(std::move(*m));
    QTemporaryDir out;
    for (const QString &path : {out.filePath(QStringLiteral("missing/x.pdf")), out.path()}) {
        try {
            WriteMonographPdf(document, path);
            QFAIL(qPrintable(path));
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Io);
            QVERIFY(e.description().contains(path));
        }
    }
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestMonograph)
#include "test_monograph.moc"
