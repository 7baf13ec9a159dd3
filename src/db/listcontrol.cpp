/*
 * Holds list entries in one character buffer with a small record per row, grows that list from
 * forward and backward feeds, and builds ListBuffer on top of it. A Row's `at` points into
 * `chars_`, and its text and code follow each other there. Rows read from a feed arrive as a
 * separate ListRows, whose buffer is appended and whose offsets are shifted by `rebased`. `fill_`
 * drops to 0 on any edit, so a list changed since its fill is not taken for that fill. ListBuffer
 * checks indexes, keeps its selection and text in step with removals and edits, and reads a whole
 * list on replace.
 */
#include "listcontrol.h"

#include <algorithm>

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

// Each copy gets its own clone of both feeds, so reading on in one copy never advances the other's
// feed.
ListRows::ListRows(const ListRows &other)
    : chars_(other.chars_), rows_(other.rows_), feed_(other.feed_ ? other.feed_->clone() : nullptr),
      headFeed_(other.headFeed_ ? other.headFeed_->clone() : nullptr), fill_(other.fill_)
{
}

ListRows &ListRows::operator=(const ListRows &other)
{
    // The check keeps self-assignment from replacing the feeds with clones of themselves.
    if (this != &other) {
        chars_ = other.chars_;
        rows_ = other.rows_;
        feed_ = other.feed_ ? other.feed_->clone() : nullptr;
        headFeed_ = other.headFeed_ ? other.headFeed_->clone() : nullptr;
        fill_ = other.fill_;
    }
    return *this;
}

ListRows::~ListRows() = default;

void ListRows::setFeed(std::unique_ptr<RowFeed> feed)
{
    feed_ = std::move(feed);
}

namespace {

// The next rows of a feed; the feed is dropped when they are fewer than asked.
ListRows readFrom(std::unique_ptr<RowFeed> &feed, int count)
{
    // No feed means the list has ended in that direction, so an empty list is returned.
    if (!feed)
        return {};
    ListRows more = feed->read(count);
    // A short batch ends the feed, which stops the loops in readAll and readAllBefore: asking
    // 50000 and getting 120 resets it.
    if (more.size() < count)
        feed.reset();
    return more;
}

} // namespace

ListRows ListRows::readMore(int count)
{
    return readFrom(feed_, count);
}

ListRows ListRows::readBefore(int count)
{
    return readFrom(headFeed_, count);
}

ListRows ListRows::readAllBefore()
{
    ListRows before;
    // Each batch is farther back than the one before, so it goes in front: nearer rows read first
    // end up last.
    while (headFeed_)
        before.insertBefore(readBefore(50000)); // farther rows before nearer ones
    return before;
}

// more's rows, their texts found at base onwards in this list's buffer once
// more's characters are appended to it.
QList<ListRows::Row> ListRows::rebased(const ListRows &more)
{
    // The offset is taken before the append: with 10 characters held, a row of more's at 3 becomes
    // 13.
    const qsizetype base = chars_.size();
    chars_.append(more.chars_);
    QList<Row> moved = more.rows_;
    for (Row &r : moved)
        r.at += base;
    return moved;
}

void ListRows::insertRead(const ListRows &more)
{
    if (!more.empty())
        rows_.append(rebased(more));
}

void ListRows::insertBefore(const ListRows &more)
{
    if (more.empty())
        return;
    const QList<Row> moved = rebased(more);
    // Default rows are inserted first, then overwritten by the moved rows, so the rows held shift
    // once per call.
    rows_.insert(0, moved.size(), Row{});
    std::copy(moved.cbegin(), moved.cend(), rows_.begin());
}

void ListRows::readAll()
{
    // Forward rows are read first; the rows before are read last and taken in as one block.
    while (feed_)
        insertRead(readMore(50000));
    // The rows before come in one step: each insertion moves every row held.
    insertBefore(readAllBefore());
}

void ListRows::append(QStringView text, qint32 data, QStringView code)
{
    fill_ = 0;
    // The row starts where the buffer ends now; its text is appended first and its code right
    // after it, as code() expects.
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
    fill_ = 0;
    Row &r = rows_[i];
    // The code is copied out first, because appending to `chars_` can reallocate the buffer and
    // leave a view into it dangling.
    const QString code = this->code(i).toString();
    r.at = chars_.size();
    r.textLength = qint32(text.size());
    chars_.append(text);
    chars_.append(code);
}

void ListRows::remove(int i)
{
    fill_ = 0;
    rows_.remove(i);
    // The buffer is cleared only when no row is held and no feed remains.
    if (rows_.isEmpty() && complete())
        chars_.clear();
}

int FindRow(const ListRows &rows, const IListControl::Match &match, int from, int to)
{
    // A negative or too large `to` means the end: with 10 rows, from -5 and to -1 scan rows 0 to
    // 9.
    if (to < 0 || to > rows.size())
        to = rows.size();
    for (int i = std::max(from, 0); i < to; ++i)
        if (match(rows, i))
            return i;
    return -1;
}

IListControl::Match TypeAheadMatch(const QString &typed)
{
    QString prefix = typed;
    // Leading spaces are dropped: "  as" matches like "as"; typed text that is all spaces matches
    // nothing.
    while (!prefix.isEmpty() && prefix.front().isSpace())
        prefix.remove(0, 1);
    if (prefix.isEmpty())
        return [](const ListRows &, int) { return false; };
    // The prefix is captured by value, so the matcher stays usable after `typed` is gone.
    return [prefix](const ListRows &rows, int i) {
        return rows.text(i).startsWith(prefix, Qt::CaseInsensitive) || rows.code(i).startsWith(prefix, Qt::CaseInsensitive);
    };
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
    // Text() follows the selected entry's new text.
    if (index == listIndex_)
        text_ = text;
}

void ListBuffer::SetListIndex(int index)
{
    // An index out of range clears the selection, and List(-1) gives empty text; the count rises
    // even when the index is unchanged.
    listIndex_ = inRange(index, rows_.size()) ? index : -1;
    text_ = List(listIndex_);
    ++clickCount;
}

void ListBuffer::RemoveItem(int index)
{
    if (!inRange(index, rows_.size()))
        return;
    rows_.remove(index);
    // Removing below the selection shifts it down: with entry 5 selected, removing entry 2 selects
    // entry 4.
    if (index == listIndex_) {
        listIndex_ = -1;
        text_.clear();
    } else if (index < listIndex_) {
        --listIndex_;
    }
    newIndex_ = -1;
}

int ListBuffer::FindIf(const Match &match) const
{
    return FindRow(rows_, match);
}

void ListBuffer::ReplaceRows(ListRows rows)
{
    // Clear comes first, so the selection and text are reset; readAll then takes in every row, and
    // NewIndex is -1 for an empty list.
    Clear();
    rows_ = std::move(rows);
    rows_.readAll();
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
