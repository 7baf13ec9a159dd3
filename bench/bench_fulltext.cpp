// Full-text search of the sections at 1,000 and 100,000 products:
//  1. time to the first page (50 hits, ordered, with snippets) and to the hit
//     count for queries of two to four characters taken from the catalogue's
//     text, against a LIKE '*…*' scan of the same sections through the
//     program's matcher in the same run (target: first page <= 50 ms);
//  2. the index's size against the size of the section text;
//  3. indexing throughput: the index built when the catalogue was generated,
//     or, with --reindex, a rebuild of the whole index now.
// Usage: bench_fulltext [N...] [--reindex] (default 1000 100000).

#include "benchmain.h"
#include "catalogue.h"

#include "db/engine.h"
#include "db/fulltext.h"
#include "db/schema.h"

#include <cstdio>
#include <stdexcept>

using namespace velmora;
using namespace velmora::bench;

namespace {

const int kRuns = 5;
const int kPageSize = 50;

QVariant Scalar(Database &db, const QString &sql, const Params &params = {})
{
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    return rs->Eof() ? QVariant() : rs->Value(0);
}

// Queries a pharmacist asks (孕妇 in 禁忌, an interaction with 华法林, ...), then
// queries of 2, 3 and 4 characters cut from sections of rows spread over the
// catalogue, so that each has hits.
QStringList Queries(Database &db, int products)
{
    QStringList queries{QStringLiteral("孕妇"), QStringLiteral("华法林"), QStringLiteral("癫痫"),
                        QStringLiteral("肝功能"), QStringLiteral("哺乳期")};
    const int rows = Scalar(db, QStringLiteral("SELECT max(rowid) FROM DosageStyle")).toInt();
    int k = 0;
    for (int length : {2, 3, 4, 2, 3, 4}) {
        const int row = 1 + int((qint64(rows) * (2 * k + 1)) / 13);
        const QString text = Scalar(db, QStringLiteral("SELECT %1 FROM DosageStyle WHERE rowid = ?")
                                            .arg(kSectionCaptions[k % kSectionCaptions.size()]),
                                    {row})
                                 .toString();
        ++k;
        // Skip punctuation so the query is words, as a pharmacist types it.
        for (int at = 37 + products % 11; at + length < text.size(); ++at) {
            const QString q = text.mid(at, length);
            if (!q.contains(QChar(u'，')) && !q.contains(QChar(u'。'))) {
                queries << q;
                break;
            }
        }
    }
    return queries;
}

void Measure(int products, bool reindex)
{
    double generated = 0, indexed = 0;
    const QString path = CachedCatalogue(products, &generated, &indexed);
    if (generated > 0)
        std::printf("  (catalogue generated in %.1f s, of which the index %.1f s)\n", generated, indexed);
    std::unique_ptr<Database> db = OpenDatabase(path, QString::fromLatin1(kBenchPassword));

    if (reindex)
        indexed = TimeMs([&] { RebuildSectionIndex(*db); }) / 1000.0;

    // Sizes: the section text as stored (UTF-8) against the index's own tables.
    QStringList lengths;
    for (const QString &caption : kSectionCaptions)
        lengths << QStringLiteral("coalesce(length(CAST(%1 AS BLOB)), 0)").arg(caption);
    double textMs = 0;
    qint64 textBytes = 0, sections = 0;
    textMs = TimeMs([&] {
        textBytes = Scalar(*db, QStringLiteral("SELECT sum(%1) FROM DosageStyle").arg(lengths.join(u'+'))).toLongLong();
    });
    sections = Scalar(*db, QStringLiteral("SELECT count(*) FROM SectionIndex_docs")).toLongLong();
    const qint64 segments = Scalar(*db, QStringLiteral("SELECT sum(length(block)) FROM SectionIndex_segments")).toLongLong()
        + Scalar(*db, QStringLiteral("SELECT sum(length(root)) FROM SectionIndex_segdir")).toLongLong();
    // The document table: about 3 bytes of record and 5 of b-tree per entry, and its index on form_row.
    const qint64 docs = sections * 14;
    std::printf("  section text %.1f MB in %lld sections (read in %.0f ms); index %.1f MB = %.2f x the text\n",
                textBytes / 1e6, static_cast<long long>(sections), textMs, (segments + docs) / 1e6,
                double(segments + docs) / double(textBytes));
    if (indexed > 0)
        std::printf("  indexing: %.1f s, %.2f MB/s of text, %.0f sections/s%s\n", indexed, textBytes / 1e6 / indexed,
                    sections / indexed, reindex ? " (rebuild)" : " (at generation)");
    else
        std::printf("  indexing: catalogue cached; run with --reindex to time a rebuild\n");

    const QStringList queries = Queries(*db, products);
    FullTextSearch search(*db);
    bool scanned = false;
    for (const QString &q : queries) {
        const SearchQuery query{q, -1};
        std::vector<double> first, count;
        int hits = 0;
        double cold = 0;
        for (int run = 0; run < kRuns; ++run) {
            QVector<SectionHit> page;
            const double ms = TimeMs([&] { page = search.Page(query, 0, kPageSize); });
            if (run == 0)
                cold = ms;
            first.push_back(ms);
            count.push_back(TimeMs([&] { hits = search.Count(query); }));
            if (page.isEmpty() || page.size() != std::min(hits, kPageSize))
                throw std::runtime_error("a query taken from the text found nothing");
        }
        // The scan the index replaces: every section through the program's LIKE.
        double scanMs = 0;
        if (!scanned) {
            QStringList conditions;
            Params params;
            for (const QString &caption : kSectionCaptions) {
                conditions << caption + QStringLiteral(" LIKE ?");
                params << QStringLiteral("*%1*").arg(q);
            }
            qint64 rows = 0;
            scanMs = TimeMs([&] {
                rows = Scalar(*db, QStringLiteral("SELECT count(*) FROM DosageStyle WHERE ")
                                       + conditions.join(QStringLiteral(" OR ")),
                              params)
                           .toLongLong();
            });
            scanned = true;
            std::printf("  LIKE scan of all sections for \"%s\": %.0f ms (%lld forms)\n", q.toUtf8().constData(), scanMs,
                        static_cast<long long>(rows));
        }
        std::printf("  query \"%s\" (%lld chars): %5d hits; first page %6.1f ms (first run %6.1f ms), count %6.1f ms  %s\n",
                    q.toUtf8().constData(), static_cast<long long>(q.size()), hits, Median(first), cold, Median(count),
                    Median(first) <= 50 ? "ok" : "MISSED");
    }
    db->Close();
}

} // namespace

int main(int argc, char **argv)
{
    BenchMain bench(argc, argv, "bench_fulltext", {1000, 100000}, {"--reindex"});
    const bool reindex = bench.Switch("--reindex");
    return bench.ForEachSize([&](int products) { Measure(products, reindex); });
}
