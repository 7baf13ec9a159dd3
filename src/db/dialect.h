#pragma once
// Translation of the program's Jet SQL statements into the engine's SQL, done on
// tokens so that text in string literals and bracketed names is never touched.

#include <QString>

namespace velmora {

// Name of the collation that sorts text in Simplified Chinese (pinyin) order;
// every ORDER BY term gets it.
inline constexpr const char kZhCollation[] = "velmora_zh";
// Function giving a text's pinyin sort key (as a blob), for ORDER BY terms.
inline constexpr const char kZhSortKey[] = "velmora_sortkey";

struct Translation {
    QString sql;          // the statement in the engine's dialect
    QString table;        // the one table of a plain single-table SELECT, else empty
    QString sqlWithRowid; // with table set: sql with the table's rowid added as last column
};

// SELECT TOP n -> LIMIT n; DELETE * FROM -> DELETE FROM; True/False -> 1/0;
// ORDER BY terms collated in pinyin order; everything else passes unchanged.
Translation TranslateJetSql(const QString &jet);

} // namespace velmora
