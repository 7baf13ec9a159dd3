// 压缩: compacts the database file in place, keeping the previous file as a
// backup, and reopens it; a failure leaves the database open under its own name.
// A database on a server is compacted by the server itself: nothing is touched.

#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/compact.h"
#include "db/module1.h"
#include "db/settings.h"

#include <QApplication>

namespace velmora {

void CompressDatabase(EditView &)
{
    // The file and password the connection was opened with: settings changed
    // since start-up do not apply to the open database. The settings serve only
    // when there is no connection (an earlier compaction could not reopen the file).
    QString path;
    QString password;
    if (Module1::gDB && Module1::gDB->IsOpen()) {
        path = Module1::gDB->Name();
        password = Module1::gDB->Password();
    } else {
        const DbSettings settings = LoadDbSettings(QCoreApplication::applicationDirPath());
        path = settings.path;
        password = settings.password;
    }
    if ((Module1::gDB && Module1::gDB->IsOpen() && Module1::gDB->Kind() == Storage::Server)
        || IsServerLocation(path)) {
        maint::Inform(QStringLiteral("数据库在服务器上,由服务器自行整理空间,无需在本程序中压缩。"));
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CompactResult result = CompactDatabaseFile(Module1::gDB, path, password);
    QApplication::restoreOverrideCursor();
    // The lists keep what they show; their next fill reads the compacted file.
    maint::Inform(result.message);
}

} // namespace velmora
