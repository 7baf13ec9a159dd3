#include "module1.h"

#include "closequietly.h"

namespace velmora {
namespace Module1 {

std::unique_ptr<Database> gDB;
qint32 glProID = 0;
qint32 glCommNameID = 0;
qint32 glManuID = 0;
QuerySql gsQuerySQL;

Database &Db()
{
    if (!gDB)
        throw DbError(ErrorKind::Closed, QStringLiteral("数据库没有打开。"));
    return *gDB;
}

void Reset()
{
    CloseQuietly(gDB);
    glProID = 0;
    glCommNameID = 0;
    glManuID = 0;
    gsQuerySQL = QuerySql();
}

} // namespace Module1
} // namespace velmora
