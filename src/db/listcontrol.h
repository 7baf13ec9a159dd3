#pragma once
// One interface for every list the program fills: the widget adapters in
// src/widgets (combo boxes, list boxes, the simple combo) and ListBuffer.
// Indexes are 0-based; ListIndex -1 means nothing selected.

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

struct ListEntry {
    ListEntry(QString t = {}, qint32 d = 0, QString c = {}) : text(std::move(t)), data(d), code(std::move(c)) {}

    QString text;
    qint32 data = 0; // item data: a record id where the list stands for records
    QString code;    // the entry's pinyin code (拼音码) for type-ahead; empty when it has none
};

class ListRows;

// Where the rest of a long list comes from: it is read in batches as the list
// is scrolled or searched, so a list of a million names shows its first rows
// at once. Each list holds its own feed (copies clone it).
class RowFeed {
public:
    virtual ~RowFeed() = default;
    virtual std::unique_ptr<RowFeed> clone() const = 0;
    // The next rows, at least `count` of them unless the list ends before;
    // fewer than `count` (none included) means it has ended.
    virtual ListRows read(int count) = 0;
};

// A list's entries held compactly: every text and code in one buffer, a small
// record per entry. A list of a million names takes tens of megabytes instead
// of hundreds, fills with one allocation per growth step, and empties at once.
// Copies share both blocks until one of them changes. Views it hands out are
// valid until the next change.
// A list may hold only its first rows and a feed for the rest. An entry added
// to such a list goes after the rows held, as to a whole list, and stays where
// the user saw it added: rows read later come after it. A list that starts at a given
// entry (the current product in a million) holds the rows from there on, and
// a second feed gives the rows before them.
class ListRows {
public:
    ListRows() = default;
    explicit ListRows(const std::vector<ListEntry> &entries);
    ListRows(const ListRows &other);
    ListRows &operator=(const ListRows &other);
    ListRows(ListRows &&) noexcept = default;
    ListRows &operator=(ListRows &&) noexcept = default;
    ~ListRows();

    void append(QStringView text, qint32 data = 0, QStringView code = {});
    // The entries held now (not those still to be read).
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }

    QStringView text(int i) const;
    QStringView code(int i) const;
    qint32 data(int i) const { return rows_.at(i).data; }
    void setData(int i, qint32 data)
    {
        rows_[i].data = data;
        fill_ = 0;
    }
    void setText(int i, QStringView text);
    void remove(int i);

    // Rows still to be read.
    void setFeed(std::unique_ptr<RowFeed> feed);
    // Rows before the first one held, read from the nearest backwards: each
    // read gives them in list order, the last one nearest.
    void setHeadFeed(std::unique_ptr<RowFeed> feed) { headFeed_ = std::move(feed); }
    // Every row held (none before, none still to come).
    bool complete() const { return !feed_ && !headFeed_; }
    bool hasMore() const { return bool(feed_); }
    bool hasBefore() const { return bool(headFeed_); }
    // Reads at least count more rows (fewer when the list ends) and returns
    // them without taking them in; the feed ends when they are fewer.
    ListRows readMore(int count);
    // Takes in rows readMore returned, after the last row held.
    void insertRead(const ListRows &more);
    // Reads at least count rows before the first one held (fewer when the
    // list begins), and returns them without taking them in.
    ListRows readBefore(int count);
    // Takes in rows readBefore returned, before the first row.
    void insertBefore(const ListRows &more);
    // Reads every row before the first one held, and returns them without
    // taking them in (in one piece: each insertion moves every row held).
    ListRows readAllBefore();
    // Reads every row still to come, and those before.
    void readAll();

    // Which fill these rows are, while they hold only its rows (read on or
    // not): 0 once an entry is added, removed or changed.
    quint64 fill() const { return fill_; }
    void setFill(quint64 fill) { fill_ = fill; }

private:
    struct Row {
        qsizetype at;     // the text's first character in chars_; the code follows it
        qint32 textLength;
        qint32 codeLength;
        qint32 data;
    };
    QList<Row> rebased(const ListRows &more);

    QString chars_;
    QList<Row> rows_;
    std::unique_ptr<RowFeed> feed_;
    std::unique_ptr<RowFeed> headFeed_;
    quint64 fill_ = 0;
};

class IListControl {
public:
    virtual ~IListControl() = default;

    virtual void Clear() = 0;
    virtual void AddItem(const QString &text) = 0;  // appends
    virtual int NewIndex() const = 0;               // index of the entry last added
    virtual qint32 ItemData(int index) const = 0;
    virtual void SetItemData(int index, qint32 data) = 0;
    virtual QString List(int index) const = 0;
    // Changes an entry's text; it keeps its place, item data and selection.
    virtual void SetList(int index, const QString &text) = 0;
    virtual int ListCount() const = 0;
    virtual int ListIndex() const = 0;
    // Selects an entry and runs the control's click handling at once, as a
    // user's pick does, even when the index does not change.
    virtual void SetListIndex(int index) = 0;
    virtual void RemoveItem(int index) = 0;
    // The edit text (simple and drop-down combos) or the selected entry's text.
    virtual QString Text() const = 0;
    virtual void SetText(const QString &text) = 0;

    // Replaces all entries in one step (one model reset); nothing selected afterwards.
    virtual void ReplaceRows(ListRows rows) = 0;
    // The entries held now: FillList keeps what a long list has read on since
    // its fill, for the next fill of the same statement.
    virtual const ListRows *Rows() const { return nullptr; }
    void ReplaceAll(const std::vector<ListEntry> &entries) { ReplaceRows(ListRows(entries)); }

    // Index of the first entry for which match holds, -1 when none. Compares
    // the entries in place, without copying each text out, and reads the rows
    // of a long list only until it finds one: the trade-name list holds every
    // product.
    using Match = std::function<bool(const ListRows &rows, int index)>;
    virtual int FindIf(const Match &match) const = 0;
    // Index of an entry for which match holds, for matches no two entries
    // meet: a list that starts at an entry looks at the rows it holds before
    // reading the rows before them.
    virtual int FindOnly(const Match &match) const { return FindIf(match); }
    // Whether the list has no entry (without reading all of a long one).
    virtual bool IsEmpty() const = 0;

    // The first entry whose text equals text exactly (letter case counts).
    int FindExact(const QString &text) const
    {
        return FindIf([&](const ListRows &rows, int i) { return rows.text(i) == text; });
    }
    // The entry whose item data is data (the first, unless the list starts at
    // an entry: the ids of such lists are those of their rows, one each).
    int FindItemData(qint32 data) const
    {
        return FindOnly([&](const ListRows &rows, int i) { return rows.data(i) == data; });
    }
};

// The first of a list's entries, from `from` on, for which match holds; -1
// when none (of those held now).
int FindRow(const ListRows &rows, const IListControl::Match &match, int from = 0, int to = -1);

// Whether an entry matches type-ahead's typed text: its text or pinyin code
// begins with it (letter case ignored, leading spaces of typed too). Nothing
// typed matches nothing.
IListControl::Match TypeAheadMatch(const QString &typed);

// A list without a widget, for tests of code that fills or reads lists;
// SetListIndex counts its calls where a widget would run its click handler.
class ListBuffer : public IListControl {
public:
    void Clear() override;
    void AddItem(const QString &text) override;
    int NewIndex() const override { return newIndex_; }
    qint32 ItemData(int index) const override;
    void SetItemData(int index, qint32 data) override;
    QString List(int index) const override;
    void SetList(int index, const QString &text) override;
    int ListCount() const override { return rows_.size(); }
    int ListIndex() const override { return listIndex_; }
    void SetListIndex(int index) override;
    void RemoveItem(int index) override;
    QString Text() const override { return text_; }
    void SetText(const QString &text) override { text_ = text; }
    void ReplaceRows(ListRows rows) override; // reads a long list's rows at once
    int FindIf(const Match &match) const override;
    bool IsEmpty() const override { return rows_.empty(); }
    const ListRows *Rows() const override { return &rows_; }

    std::vector<ListEntry> entries() const; // copies

    int clickCount = 0; // how often SetListIndex ran the click handling

private:
    ListRows rows_;
    int newIndex_ = -1;
    int listIndex_ = -1;
    QString text_;
};

} // namespace velmora
