/*
 * Holds the program's one connection, the current product's ids and the last query, which Reset
 * returns to their start values.
 */
#include "module1.h"

#include "closequietly.h"

namespace velmora {
namespace Module1 {

namespace {
// Only SetProduct writes these; other files see them through the const references below.
qint32 proId = 0;
qint32 commNameId = 0;
qint32 manuId = 0;
} // namespace

std::unique_ptr<Database> gDB;
const qint32 &glProID = proId;
const qint32 &glCommNameID = commNameId;
const qint32 &glManuID = manuId;
QuerySql gsQuerySQL;

void SetProduct(qint32 pro, qint32 commName, qint32 manu)
{
    proId = pro;
    commNameId = commName;
    manuId = manu;
}

void ClearProduct()
{
    SetProduct(0, 0, 0);
}

Database &Db(const QString &whenClosed)
{
    // A missing handle and a closed one fail alike.
    if (!gDB || !gDB->IsOpen())
        throw DbError(ErrorKind::Closed, whenClosed);
    return *gDB;
}

Database &Db()
{
    return Db(QStringLiteral("数据库没有打开。"));
}

void CloseDb()
{
    CloseQuietly(gDB);
}

void Reset()
{
    CloseDb();
    ClearProduct();
    gsQuerySQL = QuerySql();
}

} // namespace Module1
} // namespace velmora
