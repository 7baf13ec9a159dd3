#pragma once
// Pinyin keys of the Chinese name columns. Beside each name column its table
// holds NameKey (the sort key of pinyin.h, which the lists are ordered by
// through an index), NameCode (the pinyin code, 拼音码) and CodeFixed (a code
// a user corrected; Null unless corrected). They are plain columns, so any
// SQLite or PostgreSQL client reads them; a row written without them (by
// another tool) gets them with the program's next write or next open, and a
// renamed row loses them at once (a trigger) and gets new ones the same way.

#include "engine.h"

#include <vector>

namespace velmora {

struct NameColumn {
    QString table;
    QString column;
    QString id;    // the table's key column; empty when it has none
    bool searched; // whether a query finds values by their code
};

// The six name columns: trade name, common name, manufacturer, MIMS kind,
// agent company, dosage form.
const std::vector<NameColumn> &NameColumns();
// The name column of a table; null for a table without one.
const NameColumn *NameColumnOf(const QString &table);

// PRAGMA user_version of a file whose names have keys (the full-text index
// came with version 1).
constexpr int kNameKeyVersion = 2;

// The key columns' definitions, to append to a name table's CREATE TABLE.
QString NameKeyColumnsSql();
// Their indexes, in SQL that the file and the server both take.
QStringList NameKeyIndexStatements();
// The file's triggers that drop a renamed name's key and code.
QStringList NameKeyTriggerStatements();

// Gives every row without a key its key and code; returns how many distinct
// names got them.
int FillNameKeys(Database &db);

// On a database of the program: upgrades one made before the keys, in one
// transaction (a failure leaves it as it was), gives rows without keys their
// keys, and has every later write of this connection do the same before it
// commits. Does nothing on a database without the program's tables.
void PrepareNameKeys(Database &db);

// Stores a user's correction of the pinyin code of every row of the column
// whose name is name: letters and digits, folded to lower case; an empty code
// goes back to the computed one. Throws DbError with a Chinese message for a
// code of other characters.
void CorrectNameCode(Database &db, const NameColumn &column, const QString &name, const QString &code);

} // namespace velmora
