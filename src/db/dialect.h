#pragma once
// Translation of the program's Jet SQL statements into the engine's SQL, done on
// tokens so that text in string literals and bracketed names is never touched.

#include <QHash>
#include <QList>
#include <QString>

namespace velmora {

// Name of the collation that sorts text in Simplified Chinese (pinyin) order;
// every ORDER BY term gets it.
inline constexpr const char kZhCollation[] = "velmora_zh";
// Function giving a text's pinyin sort key (as a blob), for ORDER BY terms.
inline constexpr const char kZhSortKey[] = "velmora_sortkey";

// The engine a statement is translated for: the database file's, or the
// PostgreSQL server's.
enum class SqlTarget { File, Server };

struct Translation {
    QString sql;          // the statement in the engine's dialect
    QString table;        // the one table of a plain single-table SELECT, else empty
    QString sqlWithRowid; // with table set: sql with the table's row id (rowid,
                          // on the server ctid) added as last column
    // Server only: the values (by position) that are LIKE patterns; the backend
    // binds each as the regular expression of LikePattern::toRegex.
    QList<int> likeParams;
    // Server only: the number of values the statement takes ($1 ... $n).
    int paramCount = 0;
    // Server only: the names written in the statement, by their lower case (the
    // server folds unquoted names), so result columns keep the spelling asked for.
    QHash<QString, QString> spellings;
    // Server only: set when a LIKE pattern written in the statement is invalid.
    QString error;
};

// SELECT TOP n -> LIMIT n; DELETE * FROM -> DELETE FROM; True/False -> 1/0.
// File: ORDER BY terms sort in pinyin order. Server: the text columns carry the
// pinyin collation themselves; ORDER BY terms get NULLS FIRST (ascending) or
// NULLS LAST (descending) as in the file; '?' becomes $1, $2, ...; bracketed
// or quoted names are quoted in lower case; x [NOT] LIKE p becomes x ~ r (!~),
// r the regular expression of the pattern. Everything else passes unchanged.
Translation TranslateJetSql(const QString &jet, SqlTarget target = SqlTarget::File);

} // namespace velmora
