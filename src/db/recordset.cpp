/*
 * Implements the engine's recordset over one prepared SQLite statement. The constructor steps to
 * the first row and MoveNext steps on, while the buffered base class reads fields through
 * rowValue. When the query carries the hidden rowid, Edit records the current row's rowid and
 * Update writes the changed fields back by it. AddNew first reads the table's key and draws a
 * fresh AutoNumber. The connection knows each live recordset, so closing it drops the statement
 * first.
 */
#include "recordset.h"

namespace velmora::backend {

SqlRecordset::SqlRecordset(std::shared_ptr<Connection> conn, const Translation &translation,
                           const Params &params, bool readOnly)
    : conn_(std::move(conn))
{
    // Only this variant makes the recordset updatable; the plain SQL below is prepared when it was
    // not attempted or could not be prepared.
    if (!readOnly && !translation.table.isEmpty()) {
        try {
            stmt_ = std::make_unique<Statement>(*conn_, translation.sqlWithRowid, params);
            updatable_ = true;
        } catch (const DbError &) {
            // Not a table with a rowid (a view, say): the rows can still be read.
        }
    }
    if (!stmt_)
        stmt_ = std::make_unique<Statement>(*conn_, translation.sql, params);
    const int columns = sqlite3_column_count(stmt_->get());
    // The hidden rowid is the last result column and is not a field: 5 result columns give 4
    // fields, with the rowid at index 4.
    fieldCount_ = updatable_ ? columns - 1 : columns;
    for (int i = 0; i < fieldCount_; ++i)
        names_.append(QString::fromUtf8(sqlite3_column_name(stmt_->get(), i)));
    if (updatable_)
        table_ = translation.table;
    // The first row is fetched here, so a new recordset already stands on its first row, or at its
    // end when the query returns none.
    eof_ = !stmt_->step();
    // Registers with the connection so that it can call connectionClosing; Close and the
    // destructor detach again.
    conn_->attach(this);
}

SqlRecordset::~SqlRecordset()
{
    conn_->detach(this);
}

// Called by the closing connection, so it only drops the statement and does not detach; later use
// fails in ensureUsable.
void SqlRecordset::connectionClosing()
{
    stmt_.reset();
    closed_ = true;
}

void SqlRecordset::Close()
{
    stmt_.reset();
    closed_ = true;
    conn_->detach(this);
}

// The connection is checked before the recordset's own closed flag.
void SqlRecordset::ensureUsable() const
{
    conn_->ensureOpen();
    if (closed_)
        Fail(ErrorKind::Closed, QStringLiteral("记录集已经关闭,不能再使用。"));
}

void SqlRecordset::MoveNext()
{
    leaveRow();
    // Set before stepping so that a step that throws leaves the recordset at its end rather than
    // on the old row.
    eof_ = true;
    eof_ = !stmt_->step();
}

QVariant SqlRecordset::rowValue(int index) const
{
    return ColumnValue(stmt_->get(), index);
}

void SqlRecordset::Edit()
{
    // The rowid is read while the statement stands on this row; Update names the row by it.
    if (startEdit())
        rowid_ = sqlite3_column_int64(stmt_->get(), fieldCount_);
}

void SqlRecordset::AddNew()
{
    ensureUpdatable();
    loadTableInfo();
    // The key is drawn before startAdd, then put into the new row's buffer and marked changed, so
    // Update inserts it like any other field. With no key field, no number is drawn.
    const QVariant key = keyField_ >= 0 ? QVariant(qlonglong(newAutoNumber())) : QVariant();
    startAdd();
    if (keyField_ >= 0) {
        buffer_[size_t(keyField_)] = key;
        dirty_[size_t(keyField_)] = true;
    }
}

// The next key of the table. With AUTOINCREMENT it is recorded in sqlite_sequence
// at once, so it is never handed out again, even if the new row is not saved.
qint64 SqlRecordset::newAutoNumber()
{
    // Without AUTOINCREMENT the next key is one past the largest rowid: rows 1, 2 and 5 give 6,
    // and an empty table gives 1.
    if (!autoIncrement_) {
        Statement next(*conn_, QStringLiteral("SELECT coalesce(max(rowid), 0) + 1 FROM %1").arg(QuotedName(table_)), {});
        next.step();
        return sqlite3_column_int64(next.get(), 0);
    }
    // The read and the write of sqlite_sequence share a savepoint, so a failure undoes both.
    Run(*conn_, QStringLiteral("SAVEPOINT velmora_autonumber"));
    try {
        qint64 id;
        {
            // The larger of the recorded sequence and the largest rowid, plus one: seq 10 with
            // rows up to 7 gives 11; no sequence entry and no rows give 1.
            Statement next(*conn_,
                           QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0),"
                                          " coalesce((SELECT max(rowid) FROM %1), 0)) + 1")
                               .arg(QuotedName(table_)),
                           {table_});
            next.step();
            id = sqlite3_column_int64(next.get(), 0);
        }
        // Run returns the number of changed rows; 0 means the table has no sqlite_sequence entry
        // yet, so one is added.
        if (Run(*conn_, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {id, table_}) == 0)
            Run(*conn_, QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES (?, ?)"), {table_, id});
        Run(*conn_, QStringLiteral("RELEASE velmora_autonumber"));
        return id;
    } catch (...) {
        // Cleanup errors are swallowed so the exception rethrown is the one that caused the
        // rollback.
        try {
            Run(*conn_, QStringLiteral("ROLLBACK TO velmora_autonumber"));
            Run(*conn_, QStringLiteral("RELEASE velmora_autonumber"));
        } catch (const DbError &) {
        }
        throw;
    }
}

void SqlRecordset::loadTableInfo()
{
    if (tableInfoLoaded_)
        return;
    // The table's name as declared (sqlite_sequence keeps it so).
    QString createSql;
    {
        Statement master(*conn_,
                         QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                         {table_});
        if (master.step()) {
            // If no table matches, table_ keeps the name from the query and createSql stays empty.
            table_ = ColumnValue(master.get(), 0).toString();
            createSql = ColumnValue(master.get(), 1).toString();
        }
    }
    // A field maps to a table column only when SQLite reports it comes straight from this table;
    // expressions and columns of other tables get an empty name.
    for (int i = 0; i < fieldCount_; ++i) {
        const char *origin = sqlite3_column_origin_name(stmt_->get(), i);
        const char *table = sqlite3_column_table_name(stmt_->get(), i);
        const bool ours = origin && table && table_.compare(QString::fromUtf8(table), Qt::CaseInsensitive) == 0;
        columns_.append(ours ? QString::fromUtf8(origin) : QString());
    }
    // An INTEGER PRIMARY KEY is the rowid: the AutoNumber key.
    QString key;
    int keyParts = 0;
    {
        Statement info(*conn_, QStringLiteral("PRAGMA table_info(%1)").arg(QuotedName(table_)), {});
        while (info.step()) {
            // In table_info, column 5 is the column's position in the primary key (0 outside it),
            // column 2 its declared type and column 1 its name.
            if (sqlite3_column_int(info.get(), 5) > 0) {
                ++keyParts;
                if (ColumnValue(info.get(), 2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    key = ColumnValue(info.get(), 1).toString();
            }
        }
    }
    // Only a single-column key declared exactly INTEGER counts, and only if it is among the
    // selected fields; a composite key or one typed INT leaves keyField_ at -1.
    if (keyParts == 1 && !key.isEmpty()) {
        for (int i = 0; i < fieldCount_; ++i) {
            if (columns_[i].compare(key, Qt::CaseInsensitive) == 0) {
                keyField_ = i;
                break;
            }
        }
        // A plain text search of the CREATE statement.
        autoIncrement_ = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }
    tableInfoLoaded_ = true;
}

void SqlRecordset::Update()
{
    ensureUpdatable();
    loadTableInfo();
    QStringList columns;
    Params values;
    changedColumns(columns_, &columns, &values);
    // An edit with no changed column runs no SQL, yet the row is still marked as showing saved
    // values.
    if (mode_ == Mode::Editing) {
        if (!columns.isEmpty()) {
            values.append(QVariant(qlonglong(rowid_)));
            // For changed columns A and B the join gives "SET A = ? , B = ? WHERE rowid = ?", so
            // the rowid appended last binds to the final mark.
            Run(*conn_,
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                    .arg(QuotedName(table_), columns.join(QLatin1String(" = ?, "))),
                values);
        }
        // The current row now shows what was saved.
        overlay_ = true;
    } else if (columns.isEmpty()) {
        // A new row with no changed field is inserted with every column at its default.
        Run(*conn_, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedName(table_)));
    } else {
        QStringList marks;
        // One placeholder per changed column, bound in the order of values.
        for (int i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        Run(*conn_,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QuotedName(table_), columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
            values);
    }
    // An exception from Run skips this, leaving the edit or insert open.
    mode_ = Mode::Browse;
}

} // namespace velmora::backend
