#include "filllist.h"

#include "closequietly.h"
#include "module1.h"
#include "msgbox.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace velmora {

namespace {

constexpr int kFirstRows = 300; // a long list's rows read at once: more than a screen holds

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

// Reads a statement's rows into rows: column 0 as text, 1 as item data and 2
// as code when the statement has them (before keyColumn, when there is one).
// With a keyColumn, keys receives each row's name key.
void readEntries(Recordset &rs, ListRows &rows, int keyColumn = -1, QList<QVariant> *keys = nullptr)
{
    const int columns = keyColumn >= 0 ? keyColumn : rs.FieldCount();
    const bool withData = columns > 1;
    const bool withCode = columns > 2;
    while (!rs.Eof()) {
        const QString text = entryText(rs.Value(0));
        const qint32 data = withData ? itemData(rs.Value(1)) : 0;
        rows.append(text, data, withCode ? entryText(rs.Value(2)) : QString());
        if (keys)
            keys->append(rs.Value(keyColumn));
        rs.MoveNext();
    }
}

// The rows of a list in the order of an indexed key, read in batches: each
// batch is a short statement of its own that goes on after the last key read,
// served by the key's index, so a list of a million names shows its first
// rows at once and holds no statement open between batches. Rows of equal
// keys come in whole. Another workstation's change made meanwhile shows in
// the rows read after it. The key is the stored name key (pinyin order), or
// a column in plain byte order (COLLATE BINARY, a file's own order of an
// indexed text column), whose comparisons then agree with that order.
class KeyFeed : public RowFeed {
public:
    // For statements "SELECT <columns> FROM <table>[ WHERE <condition>] ORDER BY
    // NameKey" or "... ORDER BY <column> COLLATE BINARY".
    static std::unique_ptr<KeyFeed> forStatement(const QString &sql, const Params &params)
    {
        static const QRegularExpression shape(QStringLiteral(
            "^SELECT ((?!TOP )(?:(?! FROM ).)+) FROM (\\w+)(?: WHERE ((?:(?! ORDER BY | GROUP BY |SELECT ).)+))?"
            " ORDER BY (NameKey|[A-Za-z_]\\w* COLLATE BINARY)$"));
        const QRegularExpressionMatch m = shape.match(sql);
        if (!m.hasMatch())
            return nullptr;
        auto feed = std::make_unique<KeyFeed>();
        feed->columns_ = m.captured(1);
        feed->table_ = m.captured(2);
        feed->condition_ = m.captured(3);
        feed->key_ = m.captured(4);
        feed->after_ = feed->key_ + QStringLiteral(" > ?");
        feed->params_ = params;
        return feed;
    }

    std::unique_ptr<RowFeed> clone() const override { return std::make_unique<KeyFeed>(*this); }

    // The key of the row whose id (the statement's second column) is id,
    // among the statement's rows; Null when there is none, or when any row of
    // the statement has no key yet (such rows have no place in the order).
    QVariant keyOf(Database &db, qint32 id) const
    {
        const QStringList columns = columns_.split(QLatin1Char(','));
        if (columns.size() < 2)
            return {};
        Params params = params_;
        params.append(id);
        const QString top = QStringLiteral("TOP 1 ");
        const QVariant key = first(db, select(top, columns.at(1).trimmed() + QStringLiteral(" = ?"), false), params);
        if (key.isNull())
            return {};
        // A row without a key is told by a row found, its key being Null.
        auto rs = db.OpenRecordset(select(top, key_ + QStringLiteral(" IS NULL"), false), params_, dbReadOnly);
        const bool keyless = !rs->Eof();
        rs->Close();
        if (keyless)
            return {};
        return key;
    }

    // Goes on from the rows of key on (inclusive), or backwards from the rows
    // before it.
    void startAt(const QVariant &key, bool backwards)
    {
        started_ = true;
        lastKey_ = key;
        backwards_ = backwards;
        after_ = key_ + (backwards ? QStringLiteral(" < ?") : QStringLiteral(" >= ?"));
    }

    // The next rows, in list order (read backwards: the rows before the ones
    // read last, ending with the nearest); a failure is thrown.
    ListRows readOrThrow(int count)
    {
        ListRows out;
        Database *db = Module1::gDB.get();
        if (!db || !db->IsOpen())
            return out; // the database went: the list ends
        while (!ended_ && out.size() < count)
            readBatch(*db, out, std::max(count - out.size(), 100));
        if (!backwards_)
            return out;
        ListRows inOrder;
        for (int i = out.size() - 1; i >= 0; --i)
            inOrder.append(out.text(i), out.data(i), out.code(i));
        return inOrder;
    }

    // Read while the list is shown (the view scrolls, a search reads on): a
    // failure ends the list with the rows read, and is told once the view is
    // done with its work.
    ListRows read(int count) override
    {
        try {
            return readOrThrow(count);
        } catch (const DbError &e) {
            ended_ = true;
            const QString message = e.description();
            QTimer::singleShot(0, [message] { MsgBox(message, vbExclamation); });
            return {};
        }
    }

    // Whether rows without a key came first: they have no place to go on from.
    bool sawRowWithoutKey() const { return sawNull_; }

private:
    QString select(const QString &top, const QString &keyTest, bool ordered = true) const
    {
        QString where;
        if (!condition_.isEmpty() && !keyTest.isEmpty())
            where = QStringLiteral(" WHERE (%1) AND %2").arg(condition_, keyTest);
        else if (!condition_.isEmpty())
            where = QStringLiteral(" WHERE ") + condition_;
        else if (!keyTest.isEmpty())
            where = QStringLiteral(" WHERE ") + keyTest;
        const QString sql = QStringLiteral("SELECT %1%2,%3 FROM %4%5").arg(top, columns_, key_, table_, where);
        if (!ordered)
            return sql;
        return sql + QStringLiteral(" ORDER BY ") + key_ + (backwards_ ? QStringLiteral(" DESC") : QString());
    }

    // The key column of the statement's first row; Null when there is none.
    static QVariant first(Database &db, const QString &sql, const Params &params)
    {
        auto rs = db.OpenRecordset(sql, params, dbReadOnly);
        const QVariant key = rs->Eof() ? QVariant() : rs->Value(rs->FieldCount() - 1);
        rs->Close();
        return key;
    }

    void readRows(Database &db, const QString &sql, const Params &params, ListRows &rows, QList<QVariant> &keys)
    {
        auto rs = db.OpenRecordset(sql, params, dbReadOnly);
        try {
            readEntries(*rs, rows, rs->FieldCount() - 1, &keys); // the key comes last
        } catch (...) {
            CloseQuietly(rs);
            throw;
        }
        rs->Close();
    }

    void readBatch(Database &db, ListRows &out, int count)
    {
        ListRows batch;
        QList<QVariant> keys;
        Params params = params_;
        QString sql;
        const QString top = QStringLiteral("TOP %1 ").arg(count);
        if (started_) {
            params.append(lastKey_);
            sql = select(top, after_);
            after_ = key_ + (backwards_ ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
        } else {
            sql = select(top, QString());
        }
        readRows(db, sql, params, batch, keys);
        started_ = true;
        for (const QVariant &k : keys)
            sawNull_ = sawNull_ || k.isNull();
        if (batch.size() < count || sawNull_) {
            ended_ = batch.size() < count;
            appendRows(out, batch, batch.size());
            if (!keys.isEmpty())
                lastKey_ = keys.last();
            return;
        }
        // The last key's rows may go on past the batch: they are read whole.
        const QVariant last = keys.last();
        int keep = batch.size();
        while (keep > 0 && keys.at(keep - 1) == last)
            --keep;
        appendRows(out, batch, keep);
        QList<QVariant> groupKeys;
        Params groupParams = params_;
        groupParams.append(last);
        readRows(db, select(QString(), key_ + QStringLiteral(" = ?")), groupParams, out, groupKeys);
        lastKey_ = last;
    }

    static void appendRows(ListRows &out, const ListRows &rows, int count)
    {
        for (int i = 0; i < count; ++i)
            out.append(rows.text(i), rows.data(i), rows.code(i));
    }

    QString columns_, table_, condition_;
    QString key_; // the ORDER BY term: the key column, with its collation
    Params params_;
    QVariant lastKey_;
    QString after_; // the rows after lastKey_ in reading order
    bool backwards_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool sawNull_ = false;
};

// The last lists read, reused while the database holds what it held then
// (switching tabs back and forth reads a list of a million names once). The
// entries are shared with the lists shown, so a reused list costs no memory
// of its own until one of them changes.
class ListCache {
public:
    // The entries kept for the statement, last used now: with an id, only
    // entries that hold it, or all of the statement's rows (it is not among
    // them); without, only entries from the first on.
    const ListRows *find(const QString &sql, const Params &params, const QString &mark, qint32 around = 0)
    {
        if (mark.isEmpty())
            return nullptr;
        const auto holds = [around](const ListRows &rows) {
            if (around == 0 || (!rows.hasBefore() && !rows.hasMore()))
                return !rows.hasBefore();
            return FindRow(rows, [around](const ListRows &r, int i) { return r.data(i) == around; }) >= 0;
        };
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->mark == mark && it->sql == sql && it->params == params && holds(it->rows)) {
                std::rotate(it, it + 1, entries_.end());
                return &entries_.back().rows;
            }
        return nullptr;
    }
    void clear() { entries_.clear(); }
    // A list shown from a fill kept here has read on since: its rows replace
    // the kept ones, so the next fill of the statement need not read them again.
    void grow(const ListRows &shown, const QString &mark)
    {
        if (shown.fill() == 0 || mark.isEmpty())
            return;
        for (Entry &e : entries_)
            if (e.rows.fill() == shown.fill() && e.mark == mark && e.rows.size() < shown.size())
                e.rows = shown;
    }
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

namespace {

constexpr int kRowsBefore = 100; // rows before the entry a list starts at, read with it

// The rows of a list in its key's order from the entry whose id is around
// (its run of equal keys first), a hundred rows before it, and feeds for the
// rest both ways; none when the entry is not among the statement's rows or
// a row has no key.
std::optional<ListRows> readAround(const KeyFeed &feed, qint32 around)
{
    Database *db = Module1::gDB.get();
    const QVariant key = feed.keyOf(*db, around);
    if (key.isNull())
        return std::nullopt;
    auto after = std::make_unique<KeyFeed>(feed);
    after->startAt(key, false);
    auto before = std::make_unique<KeyFeed>(feed);
    before->startAt(key, true);
    ListRows rows = after->readOrThrow(kFirstRows);
    const ListRows head = before->readOrThrow(kRowsBefore);
    rows.setFeed(rows.size() >= kFirstRows ? std::move(after) : nullptr);
    if (head.size() >= kRowsBefore)
        rows.setHeadFeed(std::move(before));
    rows.insertBefore(head);
    return rows;
}

} // namespace

bool FillList(IListControl &list, const QString &sql, const Params &params, qint32 around)
{
    Database *db = Module1::gDB.get();
    if (!db || !db->IsOpen()) {
        MsgBox(QStringLiteral("数据库没有打开,无法读取列表。"), vbExclamation);
        return false;
    }
    static quint64 fills = 0; // numbers each fill
    const QString mark = dataMark(*db);
    if (const ListRows *shown = list.Rows())
        listCache().grow(*shown, mark);
    if (const ListRows *kept = listCache().find(sql, params, mark, around)) {
        list.ReplaceRows(*kept);
        return true;
    }

    // A list in the order of an indexed key shows its first rows (or those around the
    // entry asked for) and reads on as needed, unless rows without keys
    // (written by another program) come first.
    if (auto feed = KeyFeed::forStatement(sql, params)) {
        ListRows rows;
        try {
            if (around != 0) {
                if (std::optional<ListRows> near = readAround(*feed, around)) {
                    near->setFill(++fills);
                    listCache().keep(sql, params, mark, *near);
                    list.ReplaceRows(std::move(*near));
                    return true;
                }
            }
            rows = feed->readOrThrow(kFirstRows);
        } catch (const DbError &e) {
            MsgBox(e.description(), vbExclamation);
            return false;
        }
        if (!feed->sawRowWithoutKey()) {
            if (rows.size() >= kFirstRows)
                rows.setFeed(std::move(feed));
            rows.setFill(++fills);
            listCache().keep(sql, params, mark, rows);
            list.ReplaceRows(std::move(rows));
            return true;
        }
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
        readEntries(*rs, rows);
    } catch (const DbError &e) {
        failed = true;
        failure = e.description();
    }
    CloseQuietly(rs);
    rows.setFill(++fills);
    if (!failed)
        listCache().keep(sql, params, mark, rows);
    list.ReplaceRows(std::move(rows));
    if (failed)
        MsgBox(failure, vbExclamation);
    return true;
}

} // namespace velmora
