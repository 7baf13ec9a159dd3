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
extern std::unique_ptr<Database> gDB; // open from start-up until the main window closes; reach it through Db()
// The current product and its two links. They change together, only through
// SetProduct and ClearProduct, so a failed lookup never leaves one product's
// id beside another's common name or manufacturer.
extern const qint32 &glProID;      // current product, 0 = none
extern const qint32 &glCommNameID; // its common name, 0 = none
extern const qint32 &glManuID;     // its manufacturer, 0 = none
extern QuerySql gsQuerySQL;        // last query, empty before the first

void SetProduct(qint32 proId, qint32 commNameId, qint32 manuId);
void ClearProduct();

// The open connection. There is none after a compaction that could not reopen
// the file, nor after the main window has closed: a lookup then fails with a
// DbError (kind Closed) saying "数据库没有打开。", or whenClosed if given.
Database &Db();
Database &Db(const QString &whenClosed);

// Closes the connection, if any; closing is best effort, the handle goes either way.
void CloseDb();

// Back to the start values (no connection, no product, no query).
void Reset();
} // namespace Module1

} // namespace velmora
