#pragma once
// Copying a whole catalogue between any two databases (files or servers).

#include "db/engine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velmora::tool {

// velmora-db copy SOURCE DEST. Progress per table on stderr, the summary on
// stdout; a failure leaves DEST without our data. Returns the exit code.
int Copy(const QStringList &args);

// Opens a server database that is to get our tables; throws DbError (nothing
// changed) when it has any of them already.
std::unique_ptr<Database> OpenEmptyServerDatabase(const QString &uri, const QString &password);

struct TableCopy {
    QString table;
    qint64 rows = 0;
    qint64 lastKey = 0; // the AutoNumber's high-water mark carried over (0: none)
};

// Creates our tables in dest (which has none) and copies every row of the
// nine tables of source into them, every column as it is (ids, Null, empty
// text), and each AutoNumber's high-water mark. Rows are streamed, one at a
// time. Reads source in one transaction (but for a file that cannot be
// written), so no writer changes it between tables, and writes dest in one,
// committed only after the row counts agree.
// progress hears of every table (and of long ones every so often). Throws
// DbError; dest is then left as it was.
QList<TableCopy> CopyCatalogue(Database &source, Database &dest,
                               const std::function<void(const QString &)> &progress);

} // namespace velmora::tool
