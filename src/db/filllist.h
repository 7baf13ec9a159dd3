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
bool FillList(IListControl &list, const QString &sql, const Params &params = {});

} // namespace velmora
