#include "pg_recordset.h"

namespace velmora::pg {

namespace {

[[noreturn]] void fail(ErrorKind kind, const QString &text)
{
    throw DbError(kind, text);
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

PgRecordset::PgRecordset(std::shared_ptr<Connection> conn, const Translation &translation, Result result,
                         bool updatable)
    : conn_(std::move(conn)), result_(std::move(result)), updatable_(updatable)
{
    rows_ = PQntuples(result_.get());
    const int columns = PQnfields(result_.get());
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

void PgRecordset::checkIndex(int index) const
{
    ensureUsable();
    if (index < 0 || index >= fieldCount_)
        fail(ErrorKind::Other,
             QStringLiteral("字段序号 %1 超出范围(记录集共有 %2 个字段)。").arg(index).arg(fieldCount_));
}

void PgRecordset::ensureUpdatable() const
{
    ensureUsable();
    if (!updatable_)
        fail(ErrorKind::Other, QStringLiteral("记录集是只读的,不能添加或修改记录。"));
}

bool PgRecordset::Eof() const
{
    ensureUsable();
    return eof();
}

void PgRecordset::MoveNext()
{
    ensureUsable();
    if (eof())
        fail(ErrorKind::Other, QStringLiteral("已经到了记录集的末尾,没有当前记录。"));
    mode_ = Mode::Browse;
    overlay_ = false;
    ++row_;
}

int PgRecordset::FieldCount() const
{
    ensureUsable();
    return fieldCount_;
}

QString PgRecordset::FieldName(int index) const
{
    checkIndex(index);
    return names_[index];
}

int PgRecordset::FieldIndex(const QString &name) const
{
    ensureUsable();
    for (int i = 0; i < fieldCount_; ++i) {
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant PgRecordset::Value(int index) const
{
    checkIndex(index);
    if (mode_ != Mode::Browse || overlay_)
        return buffer_[size_t(index)];
    if (eof())
        fail(ErrorKind::Other, QStringLiteral("没有当前记录。"));
    return Connection::value(result_.get(), row_, index);
}

void PgRecordset::SetValue(int index, const QVariant &value)
{
    checkIndex(index);
    if (mode_ == Mode::Browse)
        fail(ErrorKind::Other, QStringLiteral("修改字段的值之前必须先调用 AddNew 或 Edit。"));
    buffer_[size_t(index)] = value;
    dirty_[size_t(index)] = true;
}

void PgRecordset::Edit()
{
    ensureUpdatable();
    if (!hasCurrentRow())
        fail(ErrorKind::Other, QStringLiteral("没有当前记录,不能编辑。"));
    if (!overlay_) {
        buffer_.assign(size_t(fieldCount_), QVariant());
        for (int i = 0; i < fieldCount_; ++i)
            buffer_[size_t(i)] = Connection::value(result_.get(), row_, i);
        ctid_ = QString::fromLatin1(PQgetvalue(result_.get(), row_, fieldCount_));
    }
    dirty_.assign(size_t(fieldCount_), false);
    mode_ = Mode::Editing;
}

void PgRecordset::AddNew()
{
    ensureUpdatable();
    loadTableInfo();
    overlay_ = false;
    buffer_.assign(size_t(fieldCount_), QVariant());
    dirty_.assign(size_t(fieldCount_), false);
    if (keyField_ >= 0) {
        // Taken from the sequence at once: never handed out again, even if the
        // row is not saved.
        Result next = conn_->exec(QStringLiteral("SELECT nextval($1::regclass)"), {sequence_});
        buffer_[size_t(keyField_)] = Connection::value(next.get(), 0, 0);
        dirty_[size_t(keyField_)] = true;
    }
    mode_ = Mode::Adding;
}

void PgRecordset::loadTableInfo()
{
    if (tableInfoLoaded_)
        return;
    const TableInfo &info = conn_->tableInfo(table_);
    for (int i = 0; i < fieldCount_; ++i) {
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
    if (mode_ == Mode::Browse)
        fail(ErrorKind::Other, QStringLiteral("没有先调用 AddNew 或 Edit,不能更新记录。"));
    loadTableInfo();
    QStringList columns;
    Params values;
    for (int i = 0; i < fieldCount_; ++i) {
        if (!dirty_[size_t(i)])
            continue;
        if (columns_[i].isEmpty())
            fail(ErrorKind::Sql, QStringLiteral("字段“%1”不是表 %2 中的列,不能写入。").arg(names_[i], table_));
        columns.append(quoted(columns_[i]));
        values.append(buffer_[size_t(i)]);
    }
    QStringList marks;
    for (int i = 1; i <= columns.size(); ++i)
        marks.append(QLatin1Char('$') + QString::number(i));
    if (mode_ == Mode::Editing) {
        if (!columns.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < columns.size(); ++i)
                sets.append(columns[i] + QStringLiteral(" = ") + marks[i]);
            values.append(ctid_);
            Result r = conn_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE ctid = $%3::tid RETURNING ctid")
                                       .arg(quoted(table_), sets.join(QStringLiteral(", ")))
                                       .arg(columns.size() + 1),
                                   values);
            // The row as it was read is gone: another workstation changed or
            // deleted it since (inside a transaction the row is locked, so
            // this happens only to a recordset read outside one).
            if (PQntuples(r.get()) == 0)
                fail(ErrorKind::Other, QStringLiteral("该记录已被其他用户修改或删除,修改没有保存。请刷新后再试。"));
            ctid_ = QString::fromLatin1(PQgetvalue(r.get(), 0, 0));
        }
        overlay_ = true;
    } else if (columns.isEmpty()) {
        conn_->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table_)));
    } else {
        conn_->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(quoted(table_), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values);
    }
    mode_ = Mode::Browse;
}

} // namespace velmora::pg
