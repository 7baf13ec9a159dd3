#include "filllist.h"

#include "closequietly.h"
#include "module1.h"
#include "msgbox.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velmora {

namespace {

// A column value as list text: Null gives an empty text, a number its decimal text.
QString entryText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

qint32 toItemData(double number, const QVariant &original)
{
    // Rounds half to even, as a conversion to a 32-bit integer always has.
    const double rounded = std::nearbyint(number);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint32>::min()
        || rounded > std::numeric_limits<qint32>::max())
        throw DbError(ErrorKind::Other,
                      QStringLiteral("列表的编号 %1 超出了 32 位整数的范围。").arg(entryText(original)));
    return qint32(rounded);
}

// The id column of a row as item data; Null or a non-number is an error.
qint32 itemData(const QVariant &value)
{
    if (value.isNull())
        throw DbError(ErrorKind::Other, QStringLiteral("列表的编号为空值(Null),无法作为项目数据。"));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw DbError(ErrorKind::Other,
                          QStringLiteral("列表的编号 %1 超出了 32 位整数的范围。").arg(entryText(value)));
        return qint32(n);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return toItemData(value.toDouble(), value);
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    default:
        break;
    }
    // Text that holds a number converts; anything else does not.
    bool ok = false;
    const double number = entryText(value).trimmed().toDouble(&ok);
    if (!ok)
        throw DbError(ErrorKind::Other,
                      QStringLiteral("列表的编号“%1”不是数字,无法作为项目数据。").arg(entryText(value)));
    return toItemData(number, value);
}

// The last lists read, reused while the database holds what it held then
// (switching tabs back and forth reads a list of a million names once). The
// entries are shared with the lists shown, so a reused list costs no memory
// of its own until one of them changes.
class ListCache {
public:
    // The entries kept for the statement, last used now.
    const ListRows *find(const QString &sql, const Params &params, const QString &mark)
    {
        if (mark.isEmpty())
            return nullptr;
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->mark == mark && it->sql == sql && it->params == params) {
                std::rotate(it, it + 1, entries_.end());
                return &entries_.back().rows;
            }
        return nullptr;
    }
    void clear() { entries_.clear(); }
    void keep(const QString &sql, const Params &params, const QString &mark, const ListRows &rows)
    {
        if (mark.isEmpty())
            return;
        // Marks of an earlier state never come back: their lists go.
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const Entry &e) { return e.mark != mark; }),
                       entries_.end());
        if (entries_.size() >= kSize)
            entries_.erase(entries_.begin()); // the one used longest ago
        entries_.push_back({sql, params, mark, rows});
    }

private:
    struct Entry {
        QString sql;
        Params params;
        QString mark;
        ListRows rows;
    };
    static constexpr std::size_t kSize = 16; // the six tabs and the display column's lists, twice over
    std::vector<Entry> entries_;
};

ListCache &listCache()
{
    static ListCache cache;
    return cache;
}

QString dataMark(Database &db)
{
    try {
        return db.DataMark();
    } catch (const DbError &) {
        return {};
    }
}

} // namespace

void ForgetListFills()
{
    listCache().clear();
}

bool FillList(IListControl &list, const QString &sql, const Params &params)
{
    Database *db = Module1::gDB.get();
    if (!db || !db->IsOpen()) {
        MsgBox(QStringLiteral("数据库没有打开,无法读取列表。"), vbExclamation);
        return false;
    }
    const QString mark = dataMark(*db);
    if (const ListRows *kept = listCache().find(sql, params, mark)) {
        list.ReplaceRows(*kept);
        return true;
    }

    std::unique_ptr<Recordset> rs;
    try {
        rs = db->OpenRecordset(sql, params, dbReadOnly);
    } catch (const DbError &e) {
        // The statement did not run: the list keeps its entries.
        MsgBox(e.description(), vbExclamation);
        return false;
    }

    // From here on the list is replaced, with whatever rows were read before a failure.
    ListRows rows;
    bool failed = false;
    QString failure;
    try {
        const bool withData = rs->FieldCount() > 1;
        const bool withCode = rs->FieldCount() > 2;
        while (!rs->Eof()) {
            const QString text = entryText(rs->Value(0));
            const qint32 data = withData ? itemData(rs->Value(1)) : 0;
            rows.append(text, data, withCode ? entryText(rs->Value(2)) : QString());
            rs->MoveNext();
        }
    } catch (const DbError &e) {
        failed = true;
        failure = e.description();
    }
    CloseQuietly(rs);
    if (!failed)
        listCache().keep(sql, params, mark, rows);
    list.ReplaceRows(std::move(rows));
    if (failed)
        MsgBox(failure, vbExclamation);
    return true;
}

} // namespace velmora
