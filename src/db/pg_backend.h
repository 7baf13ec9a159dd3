#pragma once
// The PostgreSQL server backend of Database (see engine.h): chosen when the
// database location is a postgresql:// connection URI.

#include "engine.h"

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

} // namespace velmora::pg
