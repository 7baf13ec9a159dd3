#pragma once
// One interface for every list the program fills: the widget adapters in
// src/widgets (combo boxes, list boxes, the simple combo) and ListBuffer.
// Indexes are 0-based; ListIndex -1 means nothing selected.

#include <QList>
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

namespace velmora {

struct ListEntry {
    ListEntry(QString t = {}, qint32 d = 0, QString c = {}) : text(std::move(t)), data(d), code(std::move(c)) {}

    QString text;
    qint32 data = 0; // item data: a record id where the list stands for records
    QString code;    // the entry's pinyin code (拼音码) for type-ahead; empty when it has none
};

// A list's entries held compactly: every text and code in one buffer, a small
// record per entry. A list of a million names takes tens of megabytes instead
// of hundreds, fills with one allocation per growth step, and empties at once.
// Copies share both blocks until one of them changes. Views it hands out are
// valid until the next change.
class ListRows {
public:
    ListRows() = default;
    explicit ListRows(const std::vector<ListEntry> &entries);

    void append(QStringView text, qint32 data = 0, QStringView code = {});
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }

    QStringView text(int i) const;
    QStringView code(int i) const;
    qint32 data(int i) const { return rows_.at(i).data; }
    void setData(int i, qint32 data) { rows_[i].data = data; }
    void setText(int i, QStringView text);
    void remove(int i);

private:
    struct Row {
        qsizetype at;     // the text's first character in chars_; the code follows it
        qint32 textLength;
        qint32 codeLength;
        qint32 data;
    };
    QString chars_;
    QList<Row> rows_;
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
    void ReplaceAll(const std::vector<ListEntry> &entries) { ReplaceRows(ListRows(entries)); }

    // Index of the first entry whose text equals text exactly (letter case
    // counts), -1 when none. Compares the entries in place, without copying
    // each text out: the trade-name list holds every product.
    virtual int FindExact(const QString &text) const = 0;
};

// FindExact over a list's entries.
int FindText(const ListRows &rows, const QString &text);

// Type-ahead: the first entry whose text or pinyin code begins with typed
// (letter case ignored, leading spaces of typed too); -1 when none or when
// nothing was typed.
int FindTypeAhead(const ListRows &rows, const QString &typed);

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
    void ReplaceRows(ListRows rows) override;
    int FindExact(const QString &text) const override;

    std::vector<ListEntry> entries() const; // copies

    int clickCount = 0; // how often SetListIndex ran the click handling

private:
    ListRows rows_;
    int newIndex_ = -1;
    int listIndex_ = -1;
    QString text_;
};

} // namespace velmora
