#pragma once
#include "engine.h"
#include <QStringList>

namespace velmora {

// The eleven monograph sections, in list order; each is also a column of DosageStyle.
extern const QStringList kSectionCaptions;
// The nine data tables.
extern const QStringList kDataTables;

// The indexes of the nine tables, in SQL that the file and the server both take.
const QStringList &IndexStatements();

// The data tables the database lacks (names compared ignoring case); empty for
// a database of this program.
QStringList MissingTables(Database &db);

// Creates the nine tables, their indexes and the full-text index of the
// sections in an empty database (on a server: the tables, indexes, key
// sequences and change-notice triggers; no full-text index).
void CreateSchema(Database &db);

} // namespace velmora
