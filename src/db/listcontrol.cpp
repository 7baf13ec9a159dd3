#include "listcontrol.h"

namespace velmora {

// Behaves like the widget lists: an index out of range reads as empty text and
// item data 0, and writing or removing at such an index does nothing.

namespace {
bool inRange(int index, int count) { return index >= 0 && index < count; }
} // namespace

ListRows::ListRows(const std::vector<ListEntry> &entries)
{
    rows_.reserve(qsizetype(entries.size()));
    for (const ListEntry &e : entries)
        append(e.text, e.data, e.code);
}

void ListRows::append(QStringView text, qint32 data, QStringView code)
{
    rows_.append(Row{chars_.size(), qint32(text.size()), qint32(code.size()), data});
    chars_.append(text);
    chars_.append(code);
}

QStringView ListRows::text(int i) const
{
    const Row &r = rows_.at(i);
    return QStringView(chars_).mid(r.at, r.textLength);
}

QStringView ListRows::code(int i) const
{
    const Row &r = rows_.at(i);
    return QStringView(chars_).mid(r.at + r.textLength, r.codeLength);
}

void ListRows::setText(int i, QStringView text)
{
    // The new text goes to the end of the buffer, the entry's code after it;
    // the old characters stay unused until the list is filled again.
    Row &r = rows_[i];
    const QString code = this->code(i).toString();
    r.at = chars_.size();
    r.textLength = qint32(text.size());
    chars_.append(text);
    chars_.append(code);
}

void ListRows::remove(int i)
{
    rows_.remove(i);
    if (rows_.isEmpty())
        chars_.clear();
}

int FindText(const ListRows &rows, const QString &text)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.text(i) == text)
            return i;
    return -1;
}

int FindTypeAhead(const ListRows &rows, const QString &typed)
{
    QStringView prefix(typed);
    while (!prefix.isEmpty() && prefix.front().isSpace())
        prefix = prefix.mid(1);
    if (prefix.isEmpty())
        return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.text(i).startsWith(prefix, Qt::CaseInsensitive) || rows.code(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    return -1;
}

void ListBuffer::Clear()
{
    rows_ = ListRows();
    newIndex_ = -1;
    listIndex_ = -1;
    text_.clear();
}

void ListBuffer::AddItem(const QString &text)
{
    rows_.append(text);
    newIndex_ = rows_.size() - 1;
}

qint32 ListBuffer::ItemData(int index) const
{
    return inRange(index, rows_.size()) ? rows_.data(index) : 0;
}

void ListBuffer::SetItemData(int index, qint32 data)
{
    if (inRange(index, rows_.size()))
        rows_.setData(index, data);
}

QString ListBuffer::List(int index) const
{
    return inRange(index, rows_.size()) ? rows_.text(index).toString() : QString();
}

void ListBuffer::SetList(int index, const QString &text)
{
    if (!inRange(index, rows_.size()))
        return;
    rows_.setText(index, text);
    if (index == listIndex_)
        text_ = text;
}

void ListBuffer::SetListIndex(int index)
{
    listIndex_ = inRange(index, rows_.size()) ? index : -1;
    text_ = List(listIndex_);
    ++clickCount;
}

void ListBuffer::RemoveItem(int index)
{
    if (!inRange(index, rows_.size()))
        return;
    rows_.remove(index);
    if (index == listIndex_) {
        listIndex_ = -1;
        text_.clear();
    } else if (index < listIndex_) {
        --listIndex_;
    }
    newIndex_ = -1;
}

int ListBuffer::FindExact(const QString &text) const
{
    return FindText(rows_, text);
}

void ListBuffer::ReplaceRows(ListRows rows)
{
    Clear();
    rows_ = std::move(rows);
    newIndex_ = rows_.size() - 1;
}

std::vector<ListEntry> ListBuffer::entries() const
{
    std::vector<ListEntry> out;
    out.reserve(std::size_t(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i)
        out.emplace_back(rows_.text(i).toString(), rows_.data(i), rows_.code(i).toString());
    return out;
}

} // namespace velmora
