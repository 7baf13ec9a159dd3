// 清空: empties the nine data tables after the user has confirmed, all in one
// transaction, and shows the emptied lists.

#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "db/schema.h"
#include "maint/editview.h"

namespace velmora {

using namespace maint;

namespace {
const QString kClearQuestion = QStringLiteral("您确实想清空数据库中的全部记录吗?此操作不能撤销!");
} // namespace

void ClearDatabase(EditView &f)
{
    if (MsgBox(kClearQuestion, vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;

    const bool ok = InTransaction([](Database &db) {
        // Only the nine data tables, by their exact names; any other table stays.
        for (const QString &table : db.TableDefs())
            if (kDataTables.contains(table, Qt::CaseSensitive))
                db.Execute(QStringLiteral("DELETE * FROM ") + table);
    });
    if (!ok)
        return;

    // No product is left to be current: the display empties rather than
    // showing the deleted one.
    Module1::ClearProduct();
    f.RefreshSubjectList();
    f.LoadProductInfo();
}

} // namespace velmora
