#pragma once
// Full-text search over the eleven monograph sections of every dosage form.
//
// The index lives inside the database file (so nothing readable reaches the disk
// outside the encrypted file). Section text is split into overlapping character
// bigrams by the program and kept in a contentless FTS4 table with the simple
// tokenizer; plain-SQL triggers queue every changed DosageStyle row, so writes made
// by any program (even the plain sqlcipher shell) reach the index: queued rows are
// indexed before the next search, and by the program's own writes in their transaction.

#include "engine.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// What the user asked for: terms separated by white space must all occur (AND), a
// "quoted phrase" (or “中文引号”) must occur as written, letters ignore case (as the
// program's LIKE: a hit is a section where LIKE '*term*' holds for every term).
// section is an index into kSectionCaptions, or -1 for all eleven sections.
// Terms of one character are checked on the text (a scan when all are).
struct SearchQuery {
    QString text;
    int section = -1;
};

// Character ranges [start, start + length) of a text.
using TextRanges = QVector<QPair<int, int>>;

// One section of one dosage form that holds every term of the query.
struct SectionHit {
    qint64 proId = 0;
    QString productName;  // the product's trade name
    QString form;         // the dosage form (剂型)
    int section = 0;      // index into kSectionCaptions
    QString snippet;      // a short plain-text excerpt around the first hit
    TextRanges marks;     // where the terms stand in the snippet
};

// The terms of a query, as they must be found in a text (phrases unquoted, case kept
// as typed). Throws DbError with a Chinese description for a query with no term or an
// unmatched quote.
QStringList SearchTerms(const QString &queryText);

// Where the query's terms stand in a text (case of Latin letters ignored), in order,
// for highlighting a section's text or a snippet.
TextRanges FindTerms(const QString &text, const QString &queryText);

class FullTextSearch {
public:
    explicit FullTextSearch(Database &db);

    // Number of hits of the query (sections that hold every term). Indexes queued rows
    // first. Both throw DbError for a bad query (see SearchTerms) or section.
    int Count(const SearchQuery &query);
    // Hits [offset, offset + limit) in the index's order, which stays the same
    // between writes: the catalogue's dosage-form rows in the order they were
    // indexed, each row's sections in caption order (a row changed since the last
    // rebuild comes after the others). The index is read only as far as the page
    // needs, so the first page is quick however many hits there are. Indexes
    // queued rows first.
    QVector<SectionHit> Page(const SearchQuery &query, int offset, int limit);

private:
    Database &db_;
};

// On a database server there is no index: searching scans the sections with the
// LIKE rules (same hits; in product id, dosage form and section order), and the
// functions below do nothing.

// Creates the index, its queue and triggers when the database has none, and indexes
// every section (a database of an earlier version is indexed here). In one transaction.
void PrepareSectionIndex(Database &db);
// Indexes the rows queued by the triggers; cheap when the queue is empty.
void IndexQueuedSections(Database &db);
// Drops and rebuilds the whole index from DosageStyle, in one transaction.
void RebuildSectionIndex(Database &db);
// The count and sum of the DosageStyle row numbers, which the index refers to.
// A copy of the database (Database::ExportCopy) may number the rows anew,
// 1, 2, ... in their order; it then has another signature and its index must
// be rebuilt.
QString SectionRowsSignature(Database &db);

} // namespace velmora
