#include "listcontrol.h"

namespace velmora {

// Behaves like the widget lists: an index out of range reads as empty text and
// item data 0, and writing or removing at such an index does nothing.

namespace {
bool inRange(int index, std::size_t count) { return index >= 0 && std::size_t(index) < count; }
} // namespace

int FindText(const std::vector<ListEntry> &entries, const QString &text)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text == text)
            return int(i);
    return -1;
}

int FindTypeAhead(const std::vector<ListEntry> &entries, const QString &typed)
{
    QString prefix = typed;
    while (!prefix.isEmpty() && prefix.front().isSpace())
        prefix.remove(0, 1);
    if (prefix.isEmpty())
        return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ListEntry &e = entries[i];
        if (e.text.startsWith(prefix, Qt::CaseInsensitive) || e.code.startsWith(prefix, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

void ListBuffer::Clear()
{
    entries_.clear();
    newIndex_ = -1;
    listIndex_ = -1;
    text_.clear();
}

void ListBuffer::AddItem(const QString &text)
{
    entries_.push_back(ListEntry{text, 0, {}});
    newIndex_ = int(entries_.size()) - 1;
}

qint32 ListBuffer::ItemData(int index) const
{
    return inRange(index, entries_.size()) ? entries_[std::size_t(index)].data : 0;
}

void ListBuffer::SetItemData(int index, qint32 data)
{
    if (inRange(index, entries_.size()))
        entries_[std::size_t(index)].data = data;
}

QString ListBuffer::List(int index) const
{
    return inRange(index, entries_.size()) ? entries_[std::size_t(index)].text : QString();
}

void ListBuffer::SetList(int index, const QString &text)
{
    if (!inRange(index, entries_.size()))
        return;
    entries_[std::size_t(index)].text = text;
    if (index == listIndex_)
        text_ = text;
}

void ListBuffer::SetListIndex(int index)
{
    listIndex_ = inRange(index, entries_.size()) ? index : -1;
    text_ = List(listIndex_);
    ++clickCount;
}

void ListBuffer::RemoveItem(int index)
{
    if (!inRange(index, entries_.size()))
        return;
    entries_.erase(entries_.begin() + index);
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
    return FindText(entries_, text);
}

void ListBuffer::ReplaceAll(std::vector<ListEntry> entries)
{
    Clear();
    entries_ = std::move(entries);
    newIndex_ = int(entries_.size()) - 1;
}

} // namespace velmora
