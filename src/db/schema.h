#pragma once
#include "engine.h"
#include <QStringList>

namespace velmora {

// The eleven monograph sections, in list order; each is also a column of DosageStyle.
extern const QStringList kSectionCaptions;
// The nine data tables.
extern const QStringList kDataTables;

// The data tables the database lacks (names compared ignoring case); empty for
// a database of this program.
QStringList MissingTables(Database &db);

// Creates the nine tables, their indexes and the full-text index of the
// sections in an empty database.
void CreateSchema(Database &db);

} // namespace velmora
