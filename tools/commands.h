#pragma once
#include <QStringList>

namespace velmora::tool {

// Runs one command line of velmora-db (without the program name); returns the exit code.
// Results go to stdout; a failure is one line on stderr and exit code 1.
int Run(const QStringList &args);

} // namespace velmora::tool
