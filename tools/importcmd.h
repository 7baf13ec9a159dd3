#pragma once
#include <QStringList>

namespace velmora::tool {

// velmora-db import OLD.mdb NEW.mdb: converts an old Jet catalogue into a new
// database file. Prints per table the rows read and written and every
// inconsistent row on stdout; a failure is one line on stderr. Returns the exit code.
int Import(const QStringList &args);

} // namespace velmora::tool
