#pragma once
// The list controls under test and long numbered lists read through a
// counting feed, shared by the list-control tests.

#include "db/listcontrol.h"
#include "widgets/listcontrols.h"
#include "widgets/simplecombo.h"

#include <QComboBox>
#include <QListView>
#include <QtTest>

#include <functional>
#include <memory>

namespace velmora::test {

// One list control under test and how often it ran its click handling.
struct Subject {
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<IListControl> adapter; // for lists that are not widgets themselves
    IListControl *list = nullptr;
    std::function<int()> clicks;
};

// Counts the clicks of a widget list.
inline void countClicks(Subject &s, ModelListControl *list)
{
    auto count = std::make_shared<int>(0);
    list->setOnClick([count] { ++*count; });
    s.clicks = [count] { return *count; };
}

inline Subject make(const QString &kind)
{
    Subject s;
    if (kind == "combo" || kind == "editable combo") {
        auto *combo = new QComboBox;
        combo->setEditable(kind == "editable combo");
        s.owner.reset(combo);
        auto adapter = std::make_unique<ComboList>(combo);
        countClicks(s, adapter.get());
        s.adapter = std::move(adapter);
    } else if (kind == "list box") {
        auto *view = new QListView;
        s.owner.reset(view);
        auto adapter = std::make_unique<ListBoxList>(view);
        countClicks(s, adapter.get());
        s.adapter = std::move(adapter);
    } else if (kind == "simple combo") {
        auto *simple = new SimpleCombo;
        s.owner.reset(simple);
        countClicks(s, simple);
        s.list = simple;
    } else {
        auto buffer = std::make_unique<ListBuffer>();
        const ListBuffer *counted = buffer.get();
        s.clicks = [counted] { return counted->clickCount; };
        s.adapter = std::move(buffer);
    }
    if (!s.list)
        s.list = s.adapter.get();
    return s;
}

// Long lists: entry i is "名称" with i in six digits, item data i, code "mc"
// with the same digits.
inline QString numberedName(int i) { return QStringLiteral("名称%1").arg(i, 6, 10, QLatin1Char('0')); }
inline QString numberedCode(int i) { return QStringLiteral("mc%1").arg(i, 6, 10, QLatin1Char('0')); }

constexpr int kHeld = 50;      // rows a long list holds when filled
constexpr int kShort = 2000;   // a long list for tests that read it whole
constexpr int kLong = 100000;  // a list longer than the batches a search reads

// The rest of a numbered list, handed out from `next` on; it and its clones
// add every row they hand out to one count, so a test sees how much was read.
class NumberedFeed : public RowFeed {
public:
    NumberedFeed(int next, int total, std::shared_ptr<int> handedOut)
        : next_(next), total_(total), handedOut_(std::move(handedOut))
    {
    }
    std::unique_ptr<RowFeed> clone() const override { return std::make_unique<NumberedFeed>(*this); }
    ListRows read(int count) override
    {
        ListRows rows;
        for (; count > 0 && next_ < total_; --count, ++next_, ++*handedOut_)
            rows.append(numberedName(next_), next_, numberedCode(next_));
        return rows;
    }

private:
    int next_;
    int total_;
    std::shared_ptr<int> handedOut_;
};

// The first `held` entries of a numbered list of `total`, the rest to be read.
inline ListRows numberedRows(int held, int total, const std::shared_ptr<int> &handedOut)
{
    ListRows rows;
    for (int i = 0; i < held; ++i)
        rows.append(numberedName(i), i, numberedCode(i));
    rows.setFeed(std::make_unique<NumberedFeed>(held, total, handedOut));
    return rows;
}

// The first of rows [from, to) that is not numbered entry i + shift; -1 when
// all are.
inline int firstMismatch(const ListRows &rows, int from, int to, int shift = 0)
{
    for (int i = from; i < to; ++i) {
        const int n = i + shift;
        if (rows.text(i) != numberedName(n) || rows.code(i) != numberedCode(n) || rows.data(i) != n)
            return i;
    }
    return -1;
}

// The rows of a numbered list before `next`, handed out backwards (each read
// in list order), counted like NumberedFeed's.
class NumberedHeadFeed : public RowFeed {
public:
    NumberedHeadFeed(int next, std::shared_ptr<int> handedOut) : next_(next), handedOut_(std::move(handedOut)) {}
    std::unique_ptr<RowFeed> clone() const override { return std::make_unique<NumberedHeadFeed>(*this); }
    ListRows read(int count) override
    {
        const int from = std::max(0, next_ - count);
        ListRows rows;
        for (int i = from; i < next_; ++i, ++*handedOut_)
            rows.append(numberedName(i), i, numberedCode(i));
        next_ = from;
        return rows;
    }

private:
    int next_;
    std::shared_ptr<int> handedOut_;
};

// Entries [first, first + held) of a numbered list of `total`, as a list that
// starts at an entry holds them: the rows before and after still to be read.
inline ListRows numberedRowsFrom(int first, int held, int total, const std::shared_ptr<int> &handedBefore,
                                 const std::shared_ptr<int> &handedAfter)
{
    ListRows rows;
    for (int i = first; i < first + held; ++i)
        rows.append(numberedName(i), i, numberedCode(i));
    rows.setFeed(std::make_unique<NumberedFeed>(first + held, total, handedAfter));
    rows.setHeadFeed(std::make_unique<NumberedHeadFeed>(first, handedBefore));
    return rows;
}

// Shows a simple combo of a few rows' height, as in the window; false when
// it never appears.
inline bool showSmall(SimpleCombo &combo)
{
    combo.resize(200, 150);
    combo.show();
    return QTest::qWaitForWindowExposed(&combo);
}

inline ListModel *modelOf(const Subject &s) { return dynamic_cast<ModelListControl *>(s.list)->model(); }

inline void addWidgetKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("simple combo") << "simple combo";
    QTest::newRow("list box") << "list box";
    QTest::newRow("combo") << "combo";
}

} // namespace velmora::test
