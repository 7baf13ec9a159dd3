#include "listcontrol.h"

#include <stdexcept>

namespace velmora {

namespace {

void checkIndex(int index, std::size_t count)
{
    if (index < 0 || std::size_t(index) >= count)
        throw std::out_of_range("list index out of range");
}

} // namespace

void ListBuffer::Clear()
{
    entries_.clear();
    newIndex_ = -1;
    listIndex_ = -1;
    text_.clear();
}

void ListBuffer::AddItem(const QString &text)
{
    entries_.push_back(ListEntry{text, 0});
    newIndex_ = int(entries_.size()) - 1;
}

qint32 ListBuffer::ItemData(int index) const
{
    checkIndex(index, entries_.size());
    return entries_[std::size_t(index)].data;
}

void ListBuffer::SetItemData(int index, qint32 data)
{
    checkIndex(index, entries_.size());
    entries_[std::size_t(index)].data = data;
}

QString ListBuffer::List(int index) const
{
    // Like a list control: reading past the end gives an empty text.
    if (index < 0 || std::size_t(index) >= entries_.size())
        return QString();
    return entries_[std::size_t(index)].text;
}

void ListBuffer::SetList(int index, const QString &text)
{
    checkIndex(index, entries_.size());
    entries_[std::size_t(index)].text = text;
    if (index == listIndex_)
        text_ = text;
}

void ListBuffer::SetListIndex(int index)
{
    if (index == -1) {
        listIndex_ = -1;
        text_.clear();
        return;
    }
    checkIndex(index, entries_.size());
    listIndex_ = index;
    text_ = entries_[std::size_t(index)].text;
    ++clickCount;
}

void ListBuffer::RemoveItem(int index)
{
    checkIndex(index, entries_.size());
    entries_.erase(entries_.begin() + index);
    if (index == listIndex_) {
        listIndex_ = -1;
        text_.clear();
    } else if (index < listIndex_) {
        --listIndex_;
    }
    newIndex_ = -1;
}

void ListBuffer::ReplaceAll(std::vector<ListEntry> entries)
{
    Clear();
    entries_ = std::move(entries);
    newIndex_ = int(entries_.size()) - 1;
}

} // namespace velmora
