#pragma once
// At start-up, an old Jet (Access) database file is offered for conversion
// instead of being refused.

#include "db/engine.h"
#include "db/settings.h"

#include <QString>

#include <memory>

namespace velmora {

// Where the original Jet file is kept after conversion: velmo.mdb -> velmo.jet.mdb beside it.
QString JetBackupPath(const QString &path);

// Opens the configured database like OpenConfiguredDatabase. When the file is an old Jet file,
// asks (Yes/No) whether to convert it. Yes: converts it into a new database
// under the same name, keeps the original as JetBackupPath(path), says so and
// opens the new file. No: throws the refusal OpenDatabase gave. A conversion
// that cannot be done throws a DbError saying why; the original file then stays
// where and as it was.
std::unique_ptr<Database> OpenOrConvertDatabase(const DbSettings &settings);

} // namespace velmora
