#pragma once
// The PostgreSQL server backend of Database (see engine.h): chosen when the
// database location is a postgresql:// connection URI.

#include "engine.h"

#include <functional>

namespace velmora::pg {

// Connects to the database the URI names. An empty password leaves it to
// libpq's own sources (PGPASSWORD, ~/.pgpass). Opening refuses a database
// without the program's tables; creating refuses one that has them (the
// schema is then made by CreateSchema). Throws DbError.
std::unique_ptr<Database> OpenServerDatabase(const QString &uri, const QString &password, bool create);

// Makes the program's tables on the server database db is connected to.
void CreateServerSchema(Database &db);
// Adds the names' pinyin key columns, their indexes and triggers to a server
// database made before them (see namekeys.h).
void AddServerNameKeys(Database &db);
// Hands each batch of up to `batch` distinct names of a name column's rows
// that had no pinyin key when it was called to `give`, in no order, until all
// are given. In the caller's transaction.
void ForServerNamesWithoutKeys(Database &db, const QString &table, const QString &column, int batch,
                               const std::function<void(const QVariantList &names)> &give);
// Gives the rows of a name column that have no key yet and whose name is one
// of names their keys and codes (keys[i], codes[i] for names[i]) with one
// statement.
void SetServerNameKeys(Database &db, const QString &table, const QString &column, const QStringList &names,
                       const QList<QByteArray> &keys, const QStringList &codes);

} // namespace velmora::pg
