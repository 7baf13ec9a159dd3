/*
 * Holds a whole PGresult and walks its rows by index, reading values through Connection::value.
 * When updatable, the result's last column is the row's ctid and is hidden from the fields. Writes
 * go back through the shared Connection: Edit keeps the current row's ctid, AddNew may draw a key
 * from the table's sequence, and Update sends an UPDATE located by that ctid or an INSERT. The
 * field-to-table-column mapping is loaded lazily, on the first AddNew or Update.
 */
#include "pg_recordset.h"

namespace velmora::pg {

namespace {

[[noreturn]] void fail(ErrorKind kind, const QString &text)
{
    throw DbError(kind, text);
}

} // namespace

PgRecordset::PgRecordset(std::shared_ptr<Connection> conn, const Translation &translation, Result result,
                         bool updatable)
    : conn_(std::move(conn)), result_(std::move(result))
{
    updatable_ = updatable;
    rows_ = PQntuples(result_.get());
    const int columns = PQnfields(result_.get());
    // The hidden ctid is excluded from the fields. For example, 4 result columns give 3 fields,
    // and the ctid sits at column 3, which equals fieldCount_.
    fieldCount_ = updatable_ ? columns - 1 : columns;
    for (int i = 0; i < fieldCount_; ++i) {
        // The server folds unquoted names to lower case: keep the statement's
        // spelling, or the schema's for columns the statement did not name.
        const QString name = QString::fromUtf8(PQfname(result_.get(), i));
        names_.append(translation.spellings.value(name, Connection::canonicalName(name)));
    }
    if (updatable_)
        table_ = translation.table;
}

void PgRecordset::Close()
{
    // Frees the server result at once. closed_ then makes ensureUsable refuse any later use.
    result_.reset();
    closed_ = true;
}

void PgRecordset::ensureUsable() const
{
    if (!conn_->isOpen())
        fail(ErrorKind::Closed, QStringLiteral("数据库连接已经关闭,无法再访问数据库。"));
    if (closed_)
        fail(ErrorKind::Closed, QStringLiteral("记录集已经关闭,不能再使用。"));
}

void PgRecordset::MoveNext()
{
    leaveRow();
    ++row_;
}

QVariant PgRecordset::rowValue(int index) const
{
    return Connection::value(result_.get(), row_, index);
}

void PgRecordset::Edit()
{
    // The ctid is read from column fieldCount_, the hidden last column of the current row.
    if (startEdit())
        ctid_ = QString::fromLatin1(PQgetvalue(result_.get(), row_, fieldCount_));
}

void PgRecordset::AddNew()
{
    ensureUpdatable();
    loadTableInfo();
    QVariant key;
    if (keyField_ >= 0) {
        // Taken from the sequence at once: never handed out again, even if the
        // row is not saved.
        Result next = conn_->exec(QStringLiteral("SELECT nextval($1::regclass)"), {sequence_});
        // The key is stored in the new row's buffer and marked dirty, so Update's INSERT sends it.
        key = Connection::value(next.get(), 0, 0);
    }
    startAdd();
    if (keyField_ >= 0) {
        buffer_[size_t(keyField_)] = key;
        dirty_[size_t(keyField_)] = true;
    }
}

void PgRecordset::loadTableInfo()
{
    // The mapping is built once per recordset, on the first AddNew or Update.
    if (tableInfoLoaded_)
        return;
    const TableInfo &info = conn_->tableInfo(table_);
    for (int i = 0; i < fieldCount_; ++i) {
        // A field maps to a table column only when the server reports it as coming from this
        // table. Computed or joined fields, or all fields when the table is unknown (oid 0), get
        // an empty name.
        const bool ours = info.oid != 0 && PQftable(result_.get(), i) == info.oid;
        columns_.append(ours ? info.columns.value(PQftablecol(result_.get(), i)) : QString());
        if (ours && !info.key.isEmpty() && columns_.last() == info.key)
            keyField_ = i;
    }
    sequence_ = info.sequence;
    tableInfoLoaded_ = true;
}

void PgRecordset::Update()
{
    ensureUpdatable();
    loadTableInfo();
    QStringList columns;
    Params values;
    changedColumns(columns_, &columns, &values);
    QStringList marks;
    // Placeholders follow the order of the values. With two changed columns they are $1 and $2,
    // and the UPDATE appends the ctid as $3.
    for (int i = 1; i <= columns.size(); ++i)
        marks.append(QLatin1Char('$') + QString::number(i));
    if (mode_ == Mode::Editing) {
        if (!columns.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < columns.size(); ++i)
                sets.append(columns[i] + QStringLiteral(" = ") + marks[i]);
            values.append(ctid_);
            Result r = conn_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE ctid = $%3::tid RETURNING ctid")
                                       .arg(QuotedName(table_), sets.join(QStringLiteral(", ")))
                                       .arg(columns.size() + 1),
                                   values);
            // The row as it was read is gone: another workstation changed or
            // deleted it since (inside a transaction the row is locked, so
            // this happens only to a recordset read outside one).
            if (PQntuples(r.get()) == 0)
                fail(ErrorKind::Other, QStringLiteral("该记录已被其他用户修改或删除,修改没有保存。请刷新后再试。"));
            // The updated row has a new ctid, and keeping it lets a further write of this row find
            // it.
            ctid_ = QString::fromLatin1(PQgetvalue(r.get(), 0, 0));
        }
        overlay_ = true;
    } else if (columns.isEmpty()) {
        // With no changed columns, an empty column list would not be valid SQL, so the table's
        // defaults fill the row.
        conn_->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedName(table_)));
    } else {
        conn_->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(QuotedName(table_), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values);
    }
    mode_ = Mode::Browse;
}

} // namespace velmora::pg
