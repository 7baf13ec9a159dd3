// The section index against a LIKE scan of the same text, through every kind of write.

#include "tempdb.h"

#include "db/compact.h"
#include "db/fulltext.h"
#include "db/schema.h"

#include <QProcess>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// A hit as (DosageStyle rowid, section).
using Hit = QPair<qint64, int>;

// The sections, per form, of a small corpus with known hits. Sections are
// listed in caption order; a missing one is Null. Some texts end with the
// start of a phrase that the next section continues, which must not be found.
struct Form {
    qint64 proId;
    const char *form;
    QStringList sections;
};

const QList<Form> kCorpus = {
    {1, "胶囊", {"阿莫西林 0.25g", "敏感菌所致的感染", "口服。成人一次0.5g,一日3次。", "对青霉素过敏者禁用。孕",
                 "妇慎用;Take with food.", QString(), "与华法林合用可增强抗凝作用。"}},
    {1, "片剂", {"阿莫西林 0.5g", QString(), QString(), "孕妇禁用", "WARFARIN 患者慎用", "皮疹"}},
    {2, "缓释胶囊", {"布洛芬 0.3g", "发热", "一次1粒", "活动性消化道溃疡禁用", "孕妇及哺乳期妇女慎用",
                     "恶心、呕吐", "与Warfarin合用出血风险增加", "每盒20粒", "每盒12.50元", "遮光,密封保存",
                     "白色颗粒[*]"}},
    {3, "片剂", {"维生素C 0.1g", "坏血病", "一次1-2片", QString(), "take WITH food", "β-内酰胺类过敏",
                 QString(), "100片/瓶", "5#元?", "避光", "C"}},
    {4, "注射剂", {"头孢曲松钠", "Β-内酰胺类抗生素", "静脉滴注", "孕", "妇", QString(), "华法", "林"}},
};

// The program's LIKE pattern for "contains term": its wildcards written as sets.
QString ContainsLike(const QString &term)
{
    // Builds the pattern by wrapping the term in '*' at both ends, since the program's LIKE must
    // cover the whole value. Each '*', '?', '#' or '[' becomes a one-character set. For example,
    // "[*]" becomes "*[[][*]]*": the ']' stays as it is, because outside a group it is a plain
    // character.
    QString p = QStringLiteral("*");
    for (const QChar c : term)
        p += (c == u'*' || c == u'?' || c == u'#' || c == u'[') ? QStringLiteral("[%1]").arg(c) : QString(c);
    return p + u'*';
}

// What a scan finds: sections whose text holds every term (the program's LIKE,
// case ignored), in the order of a freshly built index: row, then section.
QList<Hit> ScanHits(Database &db, const QStringList &terms, int section = -1)
{
    // Expected hits are collected in row order, then section order, so they can be compared
    // directly with a freshly built index.
    QList<Hit> hits;
    // Only DosageStyle rowids are taken from this query, ordered by rowid. The LEFT JOIN keeps
    // forms whose product is missing.
    auto forms = db.OpenRecordset(QStringLiteral("SELECT d.rowid FROM DosageStyle AS d LEFT JOIN ProductName AS p"
                                                 " ON p.Pro_ID = d.Pro_ID ORDER BY d.rowid COLLATE BINARY"),
                                  {}, dbReadOnly);
    for (; !forms->Eof(); forms->MoveNext()) {
        const qint64 row = forms->Value(0).toLongLong();
        for (int s = 0; s < kSectionCaptions.size(); ++s) {
            // A section of -1 checks every caption, and any other value checks only that one
            // section.
            if (section >= 0 && s != section)
                continue;
            // There is one count query per row and section. Each term adds its own LIKE on the
            // same column, so every term must lie in one section, as the index's per-section
            // documents require. A Null column makes LIKE Null, so a Null section never counts.
            QString sql = QStringLiteral("SELECT count(*) FROM DosageStyle WHERE rowid = ?");
            Params params{row};
            for (const QString &term : terms) {
                sql += QStringLiteral(" AND %1 LIKE ?").arg(kSectionCaptions[s]);
                params << ContainsLike(term);
            }
            auto rs = db.OpenRecordset(sql, params, dbReadOnly);
            // count(*) always gives one row, and 1 means the row passed every term's LIKE.
            if (rs->Value(0).toInt() == 1)
                hits << Hit{row, s};
        }
    }
    return hits;
}

// Asks the index for hits in pages of three and maps each hit's (proId, form) pair back to a
// DosageStyle rowid, so the result can be compared with ScanHits. With six hits, the pages hold 3,
// 3 and then 0, and the empty page ends the loop.
QList<Hit> IndexHits(Database &db, const QString &query, int section = -1)
{
    FullTextSearch search(db);
    QList<Hit> hits;
    // Pages of three, so paging is part of every comparison.
    for (int offset = 0;; offset += 3) {
        const QVector<SectionHit> page = search.Page({query, section}, offset, 3);
        for (const SectionHit &hit : page) {
            // The first row for the pair is taken, so this relies on each (Pro_ID, 剂型) pair naming
            // a single row in the data being searched.
            auto rs = db.OpenRecordset(QStringLiteral("SELECT rowid FROM DosageStyle WHERE Pro_ID = ? AND 剂型 = ?"),
                                       {hit.proId, hit.form}, dbReadOnly);
            hits << Hit{rs->Value(0).toLongLong(), hit.section};
        }
        // A short page means the index has no more hits, including a page that comes back empty.
        if (page.size() < 3)
            break;
    }
    return hits;
}

// Queries with the terms a scan looks for.
struct Query {
    // Used as the data row's name in findsWhatTheScanFinds_data.
    const char *name;
    // What is typed into the search. Quotes here group a phrase and are not part of the text being
    // looked for.
    QString text;
    // The same search as literal substrings for ScanHits. For example, "\"孕妇禁用\"" and “一次1” lose
    // their quotes and become the terms 孕妇禁用 and 一次1.
    QStringList terms;
};

// Several queries depend on the corpus. "禁用。孕妇" exists only across the 胶囊 form's split sections,
// so it must find nothing. "[*]" matches 缓释胶囊's last section literally. "β-内酰胺" must also match
// the capital Β in 注射剂.
const QList<Query> kQueries = {
    {"two characters", "孕妇", {"孕妇"}},
    {"three characters", "华法林", {"华法林"}},
    {"across a section boundary only", "禁用。孕妇", {"禁用。孕妇"}},
    {"two terms, AND", "孕妇 禁用", {"孕妇", "禁用"}},
    {"quoted phrase", "\"孕妇禁用\"", {"孕妇禁用"}},
    {"phrase with blanks", "\"take with food\"", {"take with food"}},
    {"Latin case", "warfarin", {"warfarin"}},
    {"Latin case, upper", "WarFarin", {"WarFarin"}},
    {"Chinese and Latin", "维生素c", {"维生素c"}},
    {"one character", "孕", {"孕"}},
    {"one Latin character", "c", {"c"}},
    {"one character and a word", "孕 慎用", {"孕", "慎用"}},
    {"wildcard characters are text", "[*]", {"[*]"}},
    {"digits and punctuation", "0.5g", {"0.5g"}},
    {"Greek case", "β-内酰胺", {"β-内酰胺"}},
    {"Chinese quotes", "“一次1”", {"一次1"}},
    {"nowhere", "不存在的词", {"不存在的词"}},
};

// Writes the four products and one DosageStyle row per corpus form inside a single transaction. A
// form lists only as many section columns as it has texts, so later sections keep their column
// defaults.
void InsertCorpus(Database &db)
{
    Transaction t(db);
    db.Execute(QStringLiteral("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (1, '阿莫仙'), (2, '芬必得'),"
                              " (3, '维生素C片'), (4, 'Rocephin')"));
    for (const Form &f : kCorpus) {
        QString columns = QStringLiteral("Pro_ID, 剂型");
        QString marks = QStringLiteral("?, ?");
        Params params{f.proId, QString::fromUtf8(f.form)};
        for (int s = 0; s < f.sections.size(); ++s) {
            columns += QStringLiteral(", ") + kSectionCaptions[s];
            marks += QStringLiteral(", ?");
            // Missing sections are bound as an empty QVariant, so they are stored as Null and not
            // as empty text.
            params << (f.sections[s].isNull() ? QVariant() : QVariant(f.sections[s]));
        }
        db.Execute(QStringLiteral("INSERT INTO DosageStyle (%1) VALUES (%2)").arg(columns, marks), params);
    }
    // Without Commit, the Transaction's scope end rolls the inserts back, as
    // rolledBackWriteLeavesIndexAsItWas relies on.
    t.Commit();
}

// Every query of the table finds what the scan finds; rows changed since the
// index was built come last, so the hits are compared in row order.
#define VERIFY_LIKE_SCAN(db)                                                                              \
    do {                                                                                                  \
        for (const Query &q : kQueries) {                                                                 \
            const QList<Hit> expected = ScanHits(db, q.terms);                                            \
            QList<Hit> found = IndexHits(db, q.text);                                                     \
            std::sort(found.begin(), found.end());                                                        \
            QCOMPARE(found, expected);                                                                    \
            QCOMPARE(FullTextSearch(db).Count({q.text, -1}), expected.size());                             \
        }                                                                                                 \
    } while (0)

qlonglong Scalar(Database &db, const QString &sql)
{
    return db.OpenRecordset(sql, {}, dbReadOnly)->Value(0).toLongLong();
}

} // namespace

class TestFullText : public QObject {
    Q_OBJECT

private slots:
    void findsWhatTheScanFinds_data();
    void findsWhatTheScanFinds();
    void sectionChoiceAndSnippets();
    void badQueriesAreRefused_data();
    void badQueriesAreRefused();
    void followsEveryKindOfWrite();
    void rolledBackWriteLeavesIndexAsItWas();
    void plainShellWritesReachTheIndex();
    void upgradeIndexesAnOlderDatabase();
    void failedUpgradeLeavesTheFileAsItWas();
    void rebuildDropsOutdatedDocuments();
    void compactionKeepsSearchRight();
};

void TestFullText::findsWhatTheScanFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("terms");
    for (const Query &q : kQueries)
        QTest::newRow(q.name) << q.text << q.terms;
}

void TestFullText::findsWhatTheScanFinds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, terms);
    TempDb tmp(false);
    auto db = tmp.open();
    InsertCorpus(*db);
    const QList<Hit> expected = ScanHits(*db, terms);
    // Compared without sorting, because a fresh index returns hits in row order, then section
    // order, just as the scan lists them.
    QCOMPARE(IndexHits(*db, text), expected);
    // Count must agree with the number of hits that paging yields.
    QCOMPARE(FullTextSearch(*db).Count({text, -1}), expected.size());
}

void TestFullText::sectionChoiceAndSnippets()
{
    TempDb tmp(false);
    auto db = tmp.open();
    InsertCorpus(*db);
    // The position of 注意事项 among the captions, used as the section filter.
    const int caution = int(kSectionCaptions.indexOf(QStringLiteral("注意事项")));
    QCOMPARE(IndexHits(*db, QStringLiteral("孕妇"), caution), ScanHits(*db, {QStringLiteral("孕妇")}, caution));
    QCOMPARE(IndexHits(*db, QStringLiteral("孕"), caution), ScanHits(*db, {QStringLiteral("孕")}, caution));
    // Guards against the two comparisons above passing only because both lists are empty.
    QVERIFY(!ScanHits(*db, {QStringLiteral("孕妇")}, caution).isEmpty());

    // In the index's order: the rows as they were indexed.
    const QVector<SectionHit> hits = FullTextSearch(*db).Page({QStringLiteral("WARFARIN 用"), -1}, 0, 10);
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits[0].productName, QStringLiteral("阿莫仙"));
    QCOMPARE(hits[0].form, QStringLiteral("片剂"));
    QCOMPARE(hits[0].section, caution);
    QCOMPARE(hits[0].snippet, QStringLiteral("WARFARIN 患者慎用"));
    // Marks are (start, length) pairs within the snippet. "WARFARIN" covers 0 to 8, the blank is
    // 8, 患者慎 are 9 to 11, and 用 is at 12 with length 1.
    QCOMPARE(hits[0].marks, (TextRanges{{0, 8}, {12, 1}}));
    QCOMPARE(hits[1].productName, QStringLiteral("芬必得"));
    // The mark picks out the text as stored, so the hit's original letter case comes back.
    QCOMPARE(hits[1].snippet.mid(hits[1].marks[0].first, hits[1].marks[0].second), QStringLiteral("Warfarin"));

    // A long text: an excerpt around the first hit, on one line, cut with ellipses.
    const QString longText = QString(40, u'甲') + QStringLiteral("\n孕妇禁用") + QString(80, u'乙');
    db->Execute(QStringLiteral("UPDATE DosageStyle SET 禁忌 = ? WHERE Pro_ID = 3"), {longText});
    const QVector<SectionHit> one = FullTextSearch(*db).Page({QStringLiteral("孕妇禁用"), -1}, 0, 10);
    // Dereferenced without a check: the UPDATE above gives Pro_ID 3 a section holding the phrase,
    // and other forms match as well.
    const SectionHit &hit = *std::find_if(one.begin(), one.end(), [](const SectionHit &h) { return h.proId == 3; });
    QVERIFY(hit.snippet.startsWith(QStringLiteral("…")) && hit.snippet.endsWith(QStringLiteral("…")));
    QVERIFY(!hit.snippet.contains(u'\n'));
    // The snippet is well under the 125-character text, which shows it is trimmed around the hit.
    QVERIFY(hit.snippet.size() < 70);
    QCOMPARE(hit.marks.size(), 1);
    QCOMPARE(hit.snippet.mid(hit.marks[0].first, hit.marks[0].second), QStringLiteral("孕妇禁用"));
    // The first range is the 40-character run of 甲. Ranges come in text order, not term order, and
    // back-to-back occurrences of 甲甲 join into a single range.
    QCOMPARE(FindTerms(longText, QStringLiteral("孕妇禁用 甲甲")).first(), (QPair<int, int>{0, 40}));
}

void TestFullText::badQueriesAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "检索内容不能为空";
    // The blanks include a tab and an ideographic space, and both count as empty.
    QTest::newRow("blanks") << "  \t　" << "检索内容不能为空";
    QTest::newRow("empty phrase") << "\"  \"" << "检索内容不能为空";
    QTest::newRow("unmatched quote") << "孕妇 \"禁用" << "引号不成对";
    QTest::newRow("unmatched Chinese quote") << "“孕妇" << "引号不成对";
    QTest::newRow("closing quote alone") << "孕妇”" << "引号不成对";
}

void TestFullText::badQueriesAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    TempDb tmp;
    auto db = tmp.open();
    // Each bad query must be refused by Count on the first pass and by Page on the second.
    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                FullTextSearch(*db).Count({text, -1});
            else
                FullTextSearch(*db).Page({text, -1}, 0, 10);
            // Reached only if the call did not throw a DbError.
            QFAIL("the query was accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
    }
}

void TestFullText::followsEveryKindOfWrite()
{
    TempDb tmp(false);
    auto db = tmp.open();
    InsertCorpus(*db);
    // Establishes a baseline on the freshly inserted corpus before any writes.
    VERIFY_LIKE_SCAN(*db);

    // The program's own write through an updatable recordset, in its transaction.
    {
        // One edit of Pro_ID 2's caution section and one new form for Pro_ID 3, both written
        // through the recordset. The queued sections are indexed before Commit, so the data and
        // the index are committed together.
        Transaction t(*db);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM DosageStyle WHERE Pro_ID = 2"));
        rs->Edit();
        rs->Fields(QStringLiteral("注意事项")).SetValue(QStringLiteral("孕妇禁用,take with food"));
        rs->Update();
        rs->AddNew();
        rs->Fields(QStringLiteral("Pro_ID")).SetValue(3);
        rs->Fields(QStringLiteral("剂型")).SetValue(QStringLiteral("泡腾片"));
        rs->Fields(QStringLiteral("禁忌")).SetValue(QStringLiteral("孕妇禁用;与华法林合用需监测"));
        rs->Update();
        rs->Close();
        IndexQueuedSections(*db);
        t.Commit();
    }
    VERIFY_LIKE_SCAN(*db);
    // Plain statements, as `velmora-db sql` runs them: update, delete, insert.
    db->Execute(QStringLiteral("UPDATE DosageStyle SET 禁忌 = NULL, 适应症 = '孕妇感染' WHERE Pro_ID = 1"));
    VERIFY_LIKE_SCAN(*db);
    db->Execute(QStringLiteral("DELETE FROM DosageStyle WHERE Pro_ID = 4"));
    VERIFY_LIKE_SCAN(*db);
    // Reuses the deleted Pro_ID 4 with a new form. The UPDATE then renames (3, 片剂) to (3, 片),
    // changing the pair that IndexHits looks rows up by, and adds a one-character price.
    db->Execute(QStringLiteral("INSERT INTO DosageStyle (Pro_ID, 剂型, 成份) VALUES (4, '粉针', '禁用。孕妇 WARFARIN')"));
    db->Execute(QStringLiteral("UPDATE DosageStyle SET 剂型 = '片', 价格 = '孕' WHERE Pro_ID = 3 AND 剂型 = '片剂'"));
    VERIFY_LIKE_SCAN(*db);
    // These plain statements queued their sections, and the searches in VERIFY_LIKE_SCAN have left
    // none of them in the queue.
    QCOMPARE(Scalar(*db, QStringLiteral("SELECT count(*) FROM SectionIndex_queue")), 0);
}

void TestFullText::rolledBackWriteLeavesIndexAsItWas()
{
    TempDb tmp(false);
    auto db = tmp.open();
    InsertCorpus(*db);
    // Taken from the committed corpus, with the queue already drained.
    const QList<Hit> before = IndexHits(*db, QStringLiteral("孕妇"));
    {
        Transaction t(*db);
        // Changes every row and removes one form. The queue is then indexed inside the
        // transaction, so the index itself differs before the rollback.
        db->Execute(QStringLiteral("UPDATE DosageStyle SET 禁忌 = '无', 注意事项 = '孕妇慎用'"));
        db->Execute(QStringLiteral("DELETE FROM DosageStyle WHERE Pro_ID = 2"));
        IndexQueuedSections(*db);
        QVERIFY(IndexHits(*db, QStringLiteral("孕妇")) != before);
    } // rolled back
    // The same hits in the same order, so the index was rolled back together with the rows.
    QCOMPARE(IndexHits(*db, QStringLiteral("孕妇")), before);
    VERIFY_LIKE_SCAN(*db);
}

void TestFullText::plainShellWritesReachTheIndex()
{
    TempDb tmp(false);
    {
        auto db = tmp.open();
        InsertCorpus(*db);
        // Runs a search so the corpus's queued sections are indexed, and the connection is
        // destroyed before the shell opens the file.
        FullTextSearch(*db).Count({QStringLiteral("孕妇"), -1});
    }
    // The standard sqlcipher shell, with none of the program's code.
    const QString out = RunPlainShell(tmp.path(), tmp.password(),
                                      QStringLiteral("UPDATE DosageStyle SET 储藏 = '孕妇勿触' WHERE Pro_ID = 3;\n"
                                                     "DELETE FROM DosageStyle WHERE Pro_ID = 2;\n"
                                                     "INSERT INTO DosageStyle (Pro_ID, 剂型, 价格) VALUES (1, '颗粒', '孕妇装 Warfarin');\n"
                                                     "SELECT count(*) FROM SectionIndex_queue;\n"));
    // Stop here if running the shell has already failed the test, so the output is not parsed.
    if (QTest::currentTestFailed())
        return;
    // The update, the delete and the insert each left one queue entry, so the file's own triggers
    // do the queuing.
    QCOMPARE(out.trimmed().split(u'\n').last(), QStringLiteral("3"));

    auto db = tmp.open();
    VERIFY_LIKE_SCAN(*db);
    // The section written only by the shell is found once by the program's index.
    QVERIFY(IndexHits(*db, QStringLiteral("孕妇勿触")).size() == 1);
}

void TestFullText::upgradeIndexesAnOlderDatabase()
{
    TempDb tmp(false);
    auto db = tmp.open();
    // A database of the version before the index: no index, user_version 0.
    for (const char *sql : {"DROP TRIGGER SectionIndex_inserted", "DROP TRIGGER SectionIndex_updated",
                            "DROP TRIGGER SectionIndex_deleted", "DROP TABLE SectionIndex",
                            "DROP TABLE SectionIndex_docs", "DROP TABLE SectionIndex_queue", "PRAGMA user_version = 0"})
        db->Execute(QString::fromUtf8(sql));
    InsertCorpus(*db);
    // Uses the program's LIKE with '*' to confirm that no index object remains.
    QCOMPARE(Scalar(*db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'SectionIndex*'")), 0);

    PrepareSectionIndex(*db);
    // After the upgrade, the file reports version 1.
    QCOMPARE(Scalar(*db, QStringLiteral("PRAGMA user_version")), 1);
    VERIFY_LIKE_SCAN(*db);
    // Opened again, nothing is indexed twice.
    const qlonglong docs = Scalar(*db, QStringLiteral("SELECT count(*) FROM SectionIndex_docs"));
    PrepareSectionIndex(*db);
    // A second call adds no documents.
    QCOMPARE(Scalar(*db, QStringLiteral("SELECT count(*) FROM SectionIndex_docs")), docs);
}

void TestFullText::failedUpgradeLeavesTheFileAsItWas()
{
    TempDb tmp;
    auto db = tmp.open();
    for (const char *sql : {"DROP TRIGGER SectionIndex_inserted", "DROP TRIGGER SectionIndex_updated",
                            "DROP TRIGGER SectionIndex_deleted", "DROP TABLE SectionIndex",
                            "DROP TABLE SectionIndex_docs", "DROP TABLE SectionIndex_queue", "PRAGMA user_version = 0",
                            // A view in the way of the index's queue table: the upgrade fails half-way.
                            "CREATE VIEW SectionIndex_queue AS SELECT 1 AS form_row"})
        db->Execute(QString::fromUtf8(sql));
    // The number of schema objects before the failed upgrade.
    const qlonglong objects = Scalar(*db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    QVERIFY_THROWS_EXCEPTION(DbError, PrepareSectionIndex(*db));
    // The version, the schema object count and the three DosageStyle rows must all be as they were
    // before the failed call.
    QCOMPARE(Scalar(*db, QStringLiteral("PRAGMA user_version")), 0);
    QCOMPARE(Scalar(*db, QStringLiteral("SELECT count(*) FROM sqlite_master")), objects);
    QCOMPARE(Scalar(*db, QStringLiteral("SELECT count(*) FROM DosageStyle")), 3);
}

void TestFullText::rebuildDropsOutdatedDocuments()
{
    TempDb tmp(false);
    auto db = tmp.open();
    InsertCorpus(*db);
    const QString docs = QStringLiteral("SELECT count(*) FROM SectionIndex_docs");
    IndexQueuedSections(*db);
    // The number of documents right after indexing the whole corpus.
    const qlonglong fresh = Scalar(*db, docs);
    // Pro_ID 1 has two forms, so this rewrites that section in both rows.
    db->Execute(QStringLiteral("UPDATE DosageStyle SET 禁忌 = '孕妇禁用' WHERE Pro_ID = 1"));
    IndexQueuedSections(*db);
    const qlonglong top = Scalar(*db, QStringLiteral("SELECT max(docid) FROM SectionIndex_docs"));
    QVERIFY(top > fresh); // changed sections are new documents; the old ones linger in the index
    RebuildSectionIndex(*db);
    // After the rebuild, the largest docid equals the count, so the document numbers have no gaps.
    QCOMPARE(Scalar(*db, QStringLiteral("SELECT max(docid) FROM SectionIndex_docs")), Scalar(*db, docs));
    // The rewrite replaced sections without adding any, so the count is back to the fresh number.
    QCOMPARE(Scalar(*db, docs), fresh);
    VERIFY_LIKE_SCAN(*db);
}

void TestFullText::compactionKeepsSearchRight()
{
    TempDb tmp(false);
    std::unique_ptr<Database> db = tmp.open();
    InsertCorpus(*db);
    // Rows deleted before the end: a copy that numbers the rest anew has its index rebuilt.
    db->Execute(QStringLiteral("DELETE FROM DosageStyle WHERE Pro_ID = 1"));
    // A search before the copy indexes the queued deletes.
    FullTextSearch(*db).Count({QStringLiteral("孕妇"), -1});
    // The connection is passed as the unique_ptr itself, and the test keeps using *db afterwards.
    const CompactResult result = CompactDatabaseFile(db, tmp.path(), tmp.password());
    QVERIFY2(result.ok, qPrintable(result.message));
    VERIFY_LIKE_SCAN(*db);
    // Changes queued but not indexed at the time of the copy are indexed after it.
    db->Execute(QStringLiteral("UPDATE DosageStyle SET 禁忌 = '孕妇禁用' WHERE Pro_ID = 3"));
    db->Execute(QStringLiteral("DELETE FROM DosageStyle WHERE Pro_ID = 2"));
    // This copy is taken with the update and delete still queued.
    const CompactResult again = CompactDatabaseFile(db, tmp.path(), tmp.password());
    QVERIFY2(again.ok, qPrintable(again.message));
    VERIFY_LIKE_SCAN(*db);
}

QTEST_GUILESS_MAIN(TestFullText)
#include "test_fulltext.moc"
