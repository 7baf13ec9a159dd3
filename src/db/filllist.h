#pragma once
#include "engine.h"
#include "listcontrol.h"

namespace velmora {

// Fills a list from a SELECT on Module1::gDB: column 0 as the entry texts
// (Null gives an empty entry, a number its decimal text), column 1, when the
// statement has one, as item data, column 2 as the entries' pinyin codes.
// The list is cleared only after the statement ran, so a failing statement
// keeps the old entries. Failures are
// shown in an exclamation message box and not passed to the caller. Returns
// whether the list was refilled (false: it still holds its old entries).
// A fill of a statement filled before, while the file holds what it held then
// (see Database::DataMark), takes the entries kept from that fill instead of
// reading them again.
// A long list in the order of an indexed key ("ORDER BY NameKey", or on a
// file "ORDER BY <column> COLLATE BINARY") holds its first rows and reads the
// others as they are needed. With around, the id of an entry (the statement's
// second column), such a list holds the rows from that entry on and a hundred
// before it; FindItemData(around) then reads nothing.
bool FillList(IListControl &list, const QString &sql, const Params &params = {}, qint32 around = 0);

// Drops the kept entries: the next fill of every statement reads it (the
// benchmarks measure reading).
void ForgetListFills();

} // namespace velmora
