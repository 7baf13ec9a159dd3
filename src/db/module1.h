#pragma once
// The program's shared state: the one open connection and the current product.

#include "engine.h"

namespace velmora {

// The last query: its statement with the value bound to its '?'.
struct QuerySql {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};

namespace Module1 {
extern std::unique_ptr<Database> gDB; // open from start-up until the main window closes
extern qint32 glProID;                 // current product, 0 = none
extern qint32 glCommNameID;            // its common name, 0 = none
extern qint32 glManuID;                // its manufacturer, 0 = none
extern QuerySql gsQuerySQL;            // last query, empty before the first

// The open connection. There is none after a compaction that could not reopen
// the file: a lookup then fails with DbError as on a closed database.
Database &Db();

// Back to the start values (no connection, no product, no query).
void Reset();
} // namespace Module1

} // namespace velmora
