#include "fulltext.h"

#include "schema.h"
#include "searchtext.h"
#include "statements.h"

namespace velmora {

namespace {

using searchtext::BigramTokens;

// The index: bigram tokens of every section that has two characters or more,
// one document per section. A contentless FTS4 table cannot forget a document
// (that needs the document's text), so a changed section gets a new document
// and only the documents listed in the docs table count; the old ones stay
// until the index is rebuilt (velmora-db reindex, or compaction when rows moved).
const QString kIndex = schema::kSectionIndex;
const QString kDocs = schema::kSectionIndex + QStringLiteral("_docs");
const QString kQueue = schema::kSectionIndex + QStringLiteral("_queue");
const QStringList kTriggers = {schema::kSectionIndex + QStringLiteral("_inserted"),
                               schema::kSectionIndex + QStringLiteral("_updated"),
                               schema::kSectionIndex + QStringLiteral("_deleted")};
// PRAGMA user_version of a database with the index; 0 is the version before it.
constexpr int kIndexVersion = 1;

QStringList createStatements()
{
    QString changed = QStringLiteral("OLD.rowid IS NOT NEW.rowid");
    for (const QString &caption : kSectionCaptions)
        changed += QStringLiteral(" OR OLD.%1 IS NOT NEW.%1").arg(caption);
    const QString queue = QStringLiteral("INSERT OR IGNORE INTO %1 (form_row) VALUES ").arg(kQueue);
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts4(content='', matchinfo=fts3, body, tokenize=simple)")
            .arg(kIndex),
        // AUTOINCREMENT: a document number is never given out twice.
        QStringLiteral("CREATE TABLE %1 (docid INTEGER PRIMARY KEY AUTOINCREMENT, form_row INTEGER NOT NULL,"
                       " section INTEGER NOT NULL)")
            .arg(kDocs),
        QStringLiteral("CREATE INDEX %1_row ON %1 (form_row)").arg(kDocs),
        // DosageStyle rows (by rowid) whose sections changed since they were indexed.
        QStringLiteral("CREATE TABLE %1 (form_row INTEGER PRIMARY KEY)").arg(kQueue),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON DosageStyle BEGIN %2(NEW.rowid); END")
            .arg(kTriggers[0], queue),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON DosageStyle WHEN %2 BEGIN %3(OLD.rowid); %3(NEW.rowid); END")
            .arg(kTriggers[1], changed, queue),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON DosageStyle BEGIN %2(OLD.rowid); END")
            .arg(kTriggers[2], queue),
    };
}

QStringList dropStatements()
{
    QStringList drops;
    for (const QString &trigger : kTriggers)
        drops << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger);
    for (const QString &table : {kIndex, kDocs, kQueue})
        drops << QStringLiteral("DROP TABLE IF EXISTS %1").arg(table);
    return drops;
}

QVariant scalar(Database &db, const QString &sql, const Params &params = {})
{
    std::unique_ptr<Recordset> rs = db.OpenRecordset(sql, params, dbReadOnly);
    return rs->Eof() ? QVariant() : rs->Value(0);
}

bool indexPresent(Database &db)
{
    if (scalar(db, QStringLiteral("PRAGMA user_version")).toInt() < kIndexVersion)
        return false;
    Params names;
    QStringList marks;
    for (const QString &name : QStringList{kIndex, kDocs, kQueue} + kTriggers) {
        names << name;
        marks << QStringLiteral("?");
    }
    const QString sql =
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)").arg(marks.join(QLatin1Char(',')));
    return scalar(db, sql, names).toInt() == names.size();
}

// Documents waiting to be written, a few hundred per statement: the index writes
// its buffered terms at every statement of a transaction, so one statement per
// section would make a segment per section and merge them over and over.
class Batch {
public:
    Batch(Database &db, qint64 nextDocid) : db_(db), next_(nextDocid) {}

    // Adds the documents of one DosageStyle row; rs is at the row (rowid, then
    // the eleven sections).
    void addRow(Recordset &rs)
    {
        const qint64 row = rs.Value(0).toLongLong();
        for (int s = 0; s < kSectionCaptions.size(); ++s) {
            QString tokens = BigramTokens(rs.Value(s + 1).toString());
            if (tokens.isEmpty())
                continue;
            const qint64 docid = next_++;
            docs_ << docid << row << s;
            bodies_ << docid << std::move(tokens);
            if (bodies_.size() >= 2 * kDocsPerStatement)
                flush();
        }
    }

    void flush()
    {
        const int count = int(bodies_.size() / 2);
        if (count == 0)
            return;
        db_.Execute(QStringLiteral("INSERT INTO %1 (docid, form_row, section) VALUES %2")
                        .arg(kDocs, repeated(QStringLiteral("(?,?,?)"), count)),
                    docs_);
        db_.Execute(QStringLiteral("INSERT INTO %1 (docid, body) VALUES %2")
                        .arg(kIndex, repeated(QStringLiteral("(?,?)"), count)),
                    bodies_);
        docs_.clear();
        bodies_.clear();
    }

private:
    // Three values a document, within the engine's 999 bound values a statement.
    static constexpr int kDocsPerStatement = 300;

    static QString repeated(const QString &group, int count)
    {
        QStringList groups;
        for (int i = 0; i < count; ++i)
            groups << group;
        return groups.join(QLatin1Char(','));
    }

    Database &db_;
    qint64 next_;
    Params docs_, bodies_;
};

qint64 nextDocid(Database &db)
{
    const QVariant seq = scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {kDocs});
    return seq.isNull() ? 1 : seq.toLongLong() + 1;
}

QString sectionColumns(const QString &table)
{
    QStringList columns;
    for (const QString &caption : kSectionCaptions)
        columns << table + caption;
    return columns.join(QStringLiteral(", "));
}

// Creates the index and indexes every section; inside the caller's transaction.
void createAndIndexAll(Database &db)
{
    for (const QString &sql : dropStatements())
        db.Execute(sql);
    for (const QString &sql : createStatements())
        db.Execute(sql);
    // The index's segments are merged as they grow: a larger page cache (64 MB)
    // keeps that work in memory instead of reading back what was just written.
    const QVariant cache = scalar(db, QStringLiteral("PRAGMA cache_size"));
    db.Execute(QStringLiteral("PRAGMA cache_size = -65536"));
    Batch batch(db, 1);
    std::unique_ptr<Recordset> rs = db.OpenRecordset(
        QStringLiteral("SELECT rowid, %1 FROM DosageStyle").arg(sectionColumns(QString())), {}, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext())
        batch.addRow(*rs);
    rs->Close();
    batch.flush();
    db.Execute(QStringLiteral("PRAGMA cache_size = %1").arg(cache.toLongLong()));
    // Later versions include the index: the version is only ever raised.
    if (scalar(db, QStringLiteral("PRAGMA user_version")).toInt() < kIndexVersion)
        db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(kIndexVersion));
}

// ---- searching ----

// What a query asks of the database: an index phrase per term of two characters
// or more, a LIKE pattern per one-character term (those are checked on the text).
struct Plan {
    QStringList terms;
    QStringList phrases;
    QStringList patterns;
    int section = -1;
};

Plan makePlan(const SearchQuery &query)
{
    if (query.section < -1 || query.section >= kSectionCaptions.size())
        throw DbError(ErrorKind::Other, QStringLiteral("没有这个章节,无法检索。"));
    Plan plan;
    plan.section = query.section;
    plan.terms = SearchTerms(query.text);
    for (const QString &term : plan.terms) {
        if (searchtext::CharCount(term) >= 2)
            plan.phrases << searchtext::MatchPhrase(term);
        else
            plan.patterns << searchtext::ContainsPattern(term);
    }
    return plan;
}

// The text of the hit's section, as an expression over h (the hit) and d (its row).
QString hitText()
{
    QString text = QStringLiteral("(CASE h.section");
    for (int s = 0; s < kSectionCaptions.size(); ++s)
        text += QStringLiteral(" WHEN %1 THEN d.%2").arg(s).arg(kSectionCaptions[s]);
    return text + QStringLiteral(" END)");
}

// FROM and WHERE of the hits h (form_row, section) joined to their rows d (and
// their products p, withProduct), with the values to bind, in order. Without
// products and one-character terms, the index's hits alone.
QString hitsFrom(const Plan &plan, Params &params, bool withProduct)
{
    QString hits;
    QStringList filters;
    if (!plan.phrases.isEmpty()) {
        // CROSS JOIN keeps the index as the outer loop, so hits come in its docid
        // order and a page stops reading once it is full.
        hits = QStringLiteral("SELECT s.form_row AS form_row, s.section AS section FROM %1"
                              " CROSS JOIN %2 AS s ON s.docid = %1.docid WHERE %1 MATCH ?")
                   .arg(kIndex, kDocs);
        params << plan.phrases.join(QLatin1Char(' '));
        if (plan.section >= 0) {
            hits += QStringLiteral(" AND s.section = ?");
            params << plan.section;
        }
        for (int i = 0; i < plan.patterns.size(); ++i)
            filters << hitText() + QStringLiteral(" LIKE ?");
    } else {
        // Only one-character terms: a scan of the sections' text.
        QStringList selects;
        for (int s = 0; s < kSectionCaptions.size(); ++s) {
            if (plan.section >= 0 && s != plan.section)
                continue;
            QStringList conditions;
            for (const QString &pattern : plan.patterns) {
                conditions << kSectionCaptions[s] + QStringLiteral(" LIKE ?");
                params << pattern;
            }
            selects << QStringLiteral("SELECT rowid AS form_row, %1 AS section FROM DosageStyle WHERE %2")
                           .arg(s)
                           .arg(conditions.join(QStringLiteral(" AND ")));
        }
        hits = selects.join(QStringLiteral(" UNION ALL "))
            + QStringLiteral(" ORDER BY 1 COLLATE BINARY, 2 COLLATE BINARY");
    }
    // Counting index hits needs no row: every listed document is a row's section.
    if (!withProduct && filters.isEmpty() && !plan.phrases.isEmpty())
        return QStringLiteral(" FROM (%1) AS h").arg(hits);
    QString from = QStringLiteral(" FROM (%1) AS h CROSS JOIN DosageStyle AS d ON d.rowid = h.form_row").arg(hits);
    if (withProduct)
        from += QStringLiteral(" LEFT JOIN ProductName AS p ON p.Pro_ID = d.Pro_ID");
    if (!plan.phrases.isEmpty()) {
        for (const QString &pattern : plan.patterns)
            params << pattern;
    }
    return filters.isEmpty() ? from : from + QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));
}

// On a server there is no index: the sections are scanned with the LIKE rules,
// one pattern per term, which gives the hits the index gives (every term held
// in one section). FROM and WHERE over the hits s (section, body) of the rows
// d with their products p; hits in product id, dosage form and section order.
QString scanFrom(const Plan &plan, Params &params)
{
    QStringList sections;
    for (int s = 0; s < kSectionCaptions.size(); ++s)
        sections << QStringLiteral("(%1, d.%2)").arg(s).arg(kSectionCaptions[s]);
    QString from = QStringLiteral(" FROM DosageStyle AS d CROSS JOIN LATERAL (VALUES %1) AS s (section, body)"
                                  " LEFT JOIN ProductName AS p ON p.Pro_ID = d.Pro_ID WHERE s.body IS NOT NULL")
                       .arg(sections.join(QStringLiteral(", ")));
    for (const QString &term : plan.terms) {
        from += QStringLiteral(" AND s.body LIKE ?");
        params << searchtext::ContainsPattern(term);
    }
    if (plan.section >= 0) {
        from += QStringLiteral(" AND s.section = ?");
        params << plan.section;
    }
    return from;
}

} // namespace

FullTextSearch::FullTextSearch(Database &db) : db_(db) {}

int FullTextSearch::Count(const SearchQuery &query)
{
    const Plan plan = makePlan(query);
    if (db_.Kind() == Storage::Server) {
        Params params;
        const QString from = scanFrom(plan, params);
        return scalar(db_, QStringLiteral("SELECT count(*)") + from, params).toInt();
    }
    IndexQueuedSections(db_);
    Params params;
    const QString from = hitsFrom(plan, params, false);
    return scalar(db_, QStringLiteral("SELECT count(*)") + from, params).toInt();
}

QVector<SectionHit> FullTextSearch::Page(const SearchQuery &query, int offset, int limit)
{
    const Plan plan = makePlan(query);
    const bool server = db_.Kind() == Storage::Server;
    if (!server)
        IndexQueuedSections(db_);
    QVector<SectionHit> page;
    if (limit <= 0)
        return page;
    Params params;
    // The hit's section text comes with its row, for the snippet.
    const QString sql = server ? QStringLiteral("SELECT s.section, d.Pro_ID, p.ProductName, d.剂型, s.body")
                                     + scanFrom(plan, params)
                                     + QStringLiteral(" ORDER BY d.Pro_ID, d.剂型, s.section LIMIT ? OFFSET ?")
                               : QStringLiteral("SELECT h.section, d.Pro_ID, p.ProductName, d.剂型, ") + hitText()
                                     + hitsFrom(plan, params, true) + QStringLiteral(" LIMIT ? OFFSET ?");
    params << limit << std::max(0, offset);
    std::unique_ptr<Recordset> rs = db_.OpenRecordset(sql, params, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        SectionHit hit;
        hit.section = rs->Value(0).toInt();
        hit.proId = rs->Value(1).toLongLong();
        hit.productName = rs->Value(2).toString();
        hit.form = rs->Value(3).toString();
        searchtext::MakeSnippet(rs->Value(4).toString(), plan.terms, &hit.snippet, &hit.marks);
        page << hit;
    }
    rs->Close();
    return page;
}

void PrepareSectionIndex(Database &db)
{
    if (db.Kind() == Storage::Server)
        return;
    if (indexPresent(db)) {
        IndexQueuedSections(db);
        return;
    }
    Transaction t(db);
    createAndIndexAll(db);
    t.Commit();
}

void IndexQueuedSections(Database &db)
{
    if (db.Kind() == Storage::Server)
        return;
    if (!indexPresent(db)) {
        PrepareSectionIndex(db);
        return;
    }
    if (scalar(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(kQueue)).isNull())
        return;
    Transaction t(db);
    db.Execute(QStringLiteral("DELETE FROM %1 WHERE form_row IN (SELECT form_row FROM %2)").arg(kDocs, kQueue));
    Batch batch(db, nextDocid(db));
    std::unique_ptr<Recordset> rs =
        db.OpenRecordset(QStringLiteral("SELECT d.rowid, %1 FROM %2 AS q INNER JOIN DosageStyle AS d"
                                        " ON d.rowid = q.form_row")
                             .arg(sectionColumns(QStringLiteral("d.")), kQueue),
                         {}, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext())
        batch.addRow(*rs);
    rs->Close();
    batch.flush();
    db.Execute(QStringLiteral("DELETE FROM %1").arg(kQueue));
    t.Commit();
}

void RebuildSectionIndex(Database &db)
{
    if (db.Kind() == Storage::Server)
        return;
    Transaction t(db);
    createAndIndexAll(db);
    t.Commit();
}

QString SectionRowsSignature(Database &db)
{
    if (db.Kind() == Storage::Server || !db.TableDefs().contains(schema::kDosageStyle))
        return QString();
    std::unique_ptr<Recordset> rs =
        db.OpenRecordset(QStringLiteral("SELECT count(*), total(rowid) FROM DosageStyle"), {}, dbReadOnly);
    return rs->Value(0).toString() + QLatin1Char(' ') + QString::number(rs->Value(1).toDouble(), 'f', 0);
}

} // namespace velmora
