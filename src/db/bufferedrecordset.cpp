/*
 * Keeps the record set's checks and its edit buffer. In Browse mode, values come from the current
 * row through rowValue. startAdd and startEdit copy values into buffer_ and clear dirty_, SetValue
 * marks each field it changes, and changedColumns turns the marked fields into a column list and
 * parameters for a write. While overlay_ is set, buffer_ still holds values that Value shows
 * instead of the row.
 */
#include "bufferedrecordset.h"

namespace velmora {

namespace {

[[noreturn]] void fail(ErrorKind kind, const QString &text)
{
    throw DbError(kind, text);
}

} // namespace

QString QuotedName(const QString &name)
{
    // Inner quotes are doubled, so ab"c becomes "ab""c".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool BufferedRecordset::Eof() const
{
    ensureUsable();
    return atEnd();
}

void BufferedRecordset::checkIndex(int index) const
{
    ensureUsable();
    if (index < 0 || index >= fieldCount_)
        fail(ErrorKind::Other,
             QStringLiteral("字段序号 %1 超出范围(记录集共有 %2 个字段)。").arg(index).arg(fieldCount_));
}

void BufferedRecordset::ensureUpdatable() const
{
    ensureUsable();
    if (!updatable_)
        fail(ErrorKind::Other, QStringLiteral("记录集是只读的,不能添加或修改记录。"));
}

void BufferedRecordset::leaveRow()
{
    ensureUsable();
    if (atEnd())
        fail(ErrorKind::Other, QStringLiteral("已经到了记录集的末尾,没有当前记录。"));
    mode_ = Mode::Browse;
    overlay_ = false;
}

int BufferedRecordset::FieldCount() const
{
    ensureUsable();
    return fieldCount_;
}

QString BufferedRecordset::FieldName(int index) const
{
    checkIndex(index);
    return names_[index];
}

int BufferedRecordset::FieldIndex(const QString &name) const
{
    ensureUsable();
    for (int i = 0; i < fieldCount_; ++i) {
        // The match ignores case and the first match wins; -1 means no field has that name.
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant BufferedRecordset::Value(int index) const
{
    checkIndex(index);
    // While adding or editing, or while the overlay is set, the buffered values are returned, so
    // changes show before they are written.
    if (mode_ != Mode::Browse || overlay_)
        return buffer_[size_t(index)];
    if (atEnd())
        fail(ErrorKind::Other, QStringLiteral("没有当前记录。"));
    return rowValue(index);
}

void BufferedRecordset::SetValue(int index, const QVariant &value)
{
    checkIndex(index);
    if (mode_ == Mode::Browse)
        fail(ErrorKind::Other, QStringLiteral("修改字段的值之前必须先调用 AddNew 或 Edit。"));
    buffer_[size_t(index)] = value;
    dirty_[size_t(index)] = true;
}

bool BufferedRecordset::startEdit()
{
    ensureUpdatable();
    if (!overlay_ && atEnd())
        fail(ErrorKind::Other, QStringLiteral("没有当前记录,不能编辑。"));
    // With an overlay, the buffer already holds the values to edit and is kept; the result tells
    // whether it was reloaded from the row.
    const bool fresh = !overlay_;
    if (fresh) {
        buffer_.assign(size_t(fieldCount_), QVariant());
        for (int i = 0; i < fieldCount_; ++i)
            buffer_[size_t(i)] = rowValue(i);
    }
    // dirty_ is cleared in both cases, so only fields set after this start are written.
    dirty_.assign(size_t(fieldCount_), false);
    mode_ = Mode::Editing;
    return fresh;
}

void BufferedRecordset::startAdd()
{
    overlay_ = false;
    buffer_.assign(size_t(fieldCount_), QVariant());
    dirty_.assign(size_t(fieldCount_), false);
    mode_ = Mode::Adding;
}

void BufferedRecordset::changedColumns(const QStringList &tableColumns, QStringList *columns, Params *values) const
{
    if (mode_ == Mode::Browse)
        fail(ErrorKind::Other, QStringLiteral("没有先调用 AddNew 或 Edit,不能更新记录。"));
    for (int i = 0; i < fieldCount_; ++i) {
        if (!dirty_[size_t(i)])
            continue;
        // An empty entry marks a field with no table column; it is refused only when it has been
        // changed.
        if (tableColumns[i].isEmpty())
            fail(ErrorKind::Sql, QStringLiteral("字段“%1”不是表 %2 中的列,不能写入。").arg(names_[i], table_));
        // Names are quoted and values appended in the same order, so parameter i belongs to column
        // i.
        columns->append(QuotedName(tableColumns[i]));
        values->append(buffer_[size_t(i)]);
    }
}

} // namespace velmora
