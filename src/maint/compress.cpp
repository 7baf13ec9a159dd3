// 压缩: compacts the database file in place, keeping the previous file as a
// backup, and reopens it; a failure leaves the database open under its own name.

#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/compact.h"
#include "db/module1.h"
#include "db/settings.h"

#include <QApplication>

namespace velmora {

void CompressDatabase(frmMain &)
{
    const DbSettings settings = LoadDbSettings(QCoreApplication::applicationDirPath());
    // The file the connection is open on; the configured one when there is none.
    QString path = settings.path;
    if (Module1::gDB && !Module1::gDB->Name().isEmpty())
        path = Module1::gDB->Name();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CompactResult result = CompactDatabaseFile(Module1::gDB, path, settings.password);
    QApplication::restoreOverrideCursor();
    // The lists keep what they show; their next fill reads the compacted file.
    maint::Inform(result.message);
}

} // namespace velmora
