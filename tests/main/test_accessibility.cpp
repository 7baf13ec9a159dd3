// What a screen reader and a keyboard user reach in every window: each
// focusable control's name through Qt's accessibility interfaces (edit fields,
// popup lists and tabs included), the exact names of the named controls, the
// Tab order over the visible controls, and the access keys of the captions.

#include "about/frmabout.h"
#include "about/frmhelp.h"
#include "input/frminput.h"
#include "main/frmsearch.h"
#include "mainfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

QString AccName(QObject *o)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QString Describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->objectName());
}

// A caption as it is seen and read: without the access-key marker.
QString Shown(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Controls the keyboard can reach now: seen, enabled, taking the focus by Tab
// themselves (not through a proxy).
QList<QWidget *> Focusable(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && w->window() == window)
            out << w;
    return out;
}

// The parts of a control a reader can move into: the control, the edit field
// of an editable or simple combo, and the list of a combo (its popup too).
QList<QWidget *> Parts(QWidget *control)
{
    QList<QWidget *> parts{control};
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->lineEdit())
            parts << combo->lineEdit();
        parts << combo->view();
    } else if (auto *simple = qobject_cast<SimpleCombo *>(control)) {
        parts << simple->edit() << simple->view();
    }
    return parts;
}

// Every problem a reader would meet in the window as it is now.
QStringList NameProblems(QWidget *window, const QList<QPair<const char *, const char *>> &named)
{
    QStringList problems;
    auto expect = [&](QObject *o, const QString &what, const QString &want) {
        const QString got = AccName(o);
        if (want.isEmpty() ? got.trimmed().isEmpty() : got != want)
            problems << QStringLiteral("%1: name \"%2\", expected %3")
                       .arg(what, got, want.isEmpty() ? QStringLiteral("any") : QLatin1Char('"') + want + '"');
    };
    for (QWidget *w : Focusable(window)) {
        for (QWidget *part : Parts(w))
            expect(part, Describe(part) + QStringLiteral(" in ") + Describe(w), QString());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            expect(b, Describe(b), Shown(b->text()));
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            // Each tab is a child of the strip's interface, read by its caption.
            QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(bar);
            int tabs = 0;
            for (int c = 0; strip && c < strip->childCount(); ++c) {
                QAccessibleInterface *tab = strip->child(c);
                if (!tab || tab->role() != QAccessible::PageTab)
                    continue;
                const QString want = tabs < bar->count() ? Shown(bar->tabText(tabs)) : QString();
                if (tab->text(QAccessible::Name) != want)
                    problems << QStringLiteral("%1 tab %2: name \"%3\", expected \"%4\"")
                                    .arg(Describe(bar)).arg(tabs + 1).arg(tab->text(QAccessible::Name), want);
                ++tabs;
            }
            if (tabs != bar->count())
                problems << QStringLiteral("%1: %2 tabs readable of %3").arg(Describe(bar)).arg(tabs).arg(bar->count());
        }
    }
    for (const auto &[name, want] : named) {
        auto *control = window->findChild<QWidget *>(QString::fromUtf8(name));
        if (!control) {
            problems << QStringLiteral("no control \"%1\"").arg(QString::fromUtf8(name));
            continue;
        }
        for (QWidget *part : Parts(control))
            expect(part, Describe(part) + QStringLiteral(" of ") + QString::fromUtf8(name), QString::fromUtf8(want));
    }
    return problems;
}

// The other option buttons of an exclusive group: Tab stops at the group's
// checked one, and the arrow keys move between its members.
QList<QAbstractButton *> GroupOf(QWidget *w)
{
    QList<QAbstractButton *> group;
    auto *radio = qobject_cast<QRadioButton *>(w);
    if (!radio || !radio->autoExclusive())
        return group;
    for (QRadioButton *other : radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        if (other != radio && other->autoExclusive() && other->isVisible() && other->isEnabled())
            group << other;
    return group;
}

// Presses Tab from the first focusable control until every one was reached
// (or long enough to be sure it never will be), and reports the visible
// controls never reached and hidden ones that were. An option button Tab
// passes over must be reached from its group by arrow keys (which select it);
// this runs last, as it may change the mode.
QStringList FocusProblems(QWidget *window)
{
    const QList<QWidget *> reachable = Focusable(window);
    if (reachable.isEmpty())
        return {QStringLiteral("nothing takes the focus")};
    reachable.first()->setFocus(Qt::TabFocusReason);
    QSet<QWidget *> reached;
    QStringList problems;
    // A help page takes one Tab per link before the focus moves on.
    for (int step = 0; step < 500; ++step) {
        QWidget *f = window->focusWidget();
        if (!f)
            return {QStringLiteral("the focus left the window")};
        if (!f->isVisible())
            problems << QStringLiteral("Tab reaches hidden %1").arg(Describe(f));
        reached << f;
        if (std::all_of(reachable.begin(), reachable.end(), [&](QWidget *w) { return reached.contains(w); }))
            break;
        QTest::keyClick(f, Qt::Key_Tab);
    }
    for (QWidget *w : reachable) {
        if (reached.contains(w))
            continue;
        bool byArrow = false;
        for (QAbstractButton *from : GroupOf(w)) {
            if (!reached.contains(from))
                continue;
            for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
                from->setFocus(Qt::TabFocusReason);
                QTest::keyClick(from, arrow);
                byArrow = byArrow || window->focusWidget() == w;
            }
        }
        if (!byArrow)
            problems << QStringLiteral("Tab never reaches %1").arg(Describe(w));
    }
    return problems;
}

void ShowActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Names of the main window's controls that a caption or label gives them.
const QList<QPair<const char *, const char *>> kMainNames = {
    {"optAction(0)", "药品维护"}, {"optAction(1)", "药品查询"}, {"optLanguage(0)", "中文"},
    {"optLanguage(1)", "英文"},   {"cboVelType", "剂型列表"},   {"cboSubject", "值列表"},
    {"txtAgecy(0)", "业务代理"},  {"txtAgecy(1)", "地址"},      {"txtAgecy(2)", "电话"},
    {"txtAgecy(3)", "传呼"},      {"txtAgecy(4)", "手机"},      {"txtComment", "内容编辑"},
    {"txtProName", "商品名"},     {"txtCommName", "通用名"},    {"lstEName", "英文名"},
    {"lstMIMS", "MIMS分类"},      {"optMIMS(0)", "中文"},       {"optMIMS(1)", "英文"},
    {"cboType", "剂型"},          {"txtManufacturer", "制造商"}, {"cboDetail", "详细项目"},
    {"txtDetail", "详细内容"},    {"cmdAdd", "新增(A)"},        {"cmdDel", "删除(D)"},
    {"cmdQuery", "查询(Q)"},      {"cmdClose", "关闭(C)"},      {"cmdClear", "清空(E)"},
    {"cmdCompress", "压缩(P)"},   {"cmdAbout", "关于(A)"},      {"cmdHelp", "帮助(H)"},
    {"cmdSearch", "检索(F)"},
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void mainWindowInEveryState_data();
    void mainWindowInEveryState();
    void mainWindowAccessKeys();
    void dialogs_data();
    void dialogs();
    void inputDialogAccessKeys_data();
    void inputDialogAccessKeys();
};

void TestAccessibility::mainWindowInEveryState_data()
{
    QTest::addColumn<bool>("maintenance");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("page");
    for (bool maintenance : {true, false})
        for (int tab = kTabVelName; tab <= kTabResult; ++tab)
            for (int page : {kPageAgency, kPageOther})
                QTest::addRow("%s tab %d page %d", maintenance ? "maintenance" : "query", tab, page)
                    << maintenance << tab << page;
}

void TestAccessibility::mainWindowInEveryState()
{
    QFETCH(bool, maintenance);
    QFETCH(int, tab);
    QFETCH(int, page);
    MainFixture f;
    ShowActive(f.w.get());
    f.w->optAction[maintenance ? 0 : 1]->setChecked(true);
    f.w->SelectSubjectTab(tab);
    f.w->SelectDetailPage(page);

    QStringList problems = NameProblems(f.w.get(), kMainNames);
    problems << FocusProblems(f.w.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The command whose caption follows the tab is read by its caption now.
    QCOMPARE(AccName(f.w->cmdSave), Shown(f.w->cmdSave->text()));
}

void TestAccessibility::mainWindowAccessKeys()
{
    MainFixture f;
    frmMain &w = *f.w;
    ShowActive(&w);
    // The keys are what is tested here, not the commands: count the presses instead.
    QHash<QAbstractButton *, int> presses;
    const QList<QPushButton *> buttons = w.findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(b, &QAbstractButton::clicked, b, [&presses, b] { ++presses[b]; });
    }
    const QList<QPair<QPushButton *, Qt::Key>> keys = {
        {w.cmdDel, Qt::Key_D},   {w.cmdSave, Qt::Key_S},     {w.cmdClose, Qt::Key_C}, {w.cmdClear, Qt::Key_E},
        {w.cmdCompress, Qt::Key_P}, {w.cmdHelp, Qt::Key_H},  {w.cmdSearch, Qt::Key_F},
    };
    for (const auto &[button, key] : keys) {
        QCOMPARE(button->shortcut(), QKeySequence::mnemonic(button->text()));
        presses.clear();
        QTest::keyClick(&w, key, Qt::AltModifier);
        QTRY_COMPARE(presses.value(button), 1);
        QCOMPARE(presses.size(), 1);
    }
    // Alt+A is shared by 新增 and 关于: each press moves the focus to the other one.
    w.txtProName->setFocus();
    presses.clear();
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
    QWidget *first = w.focusWidget();
    QVERIFY(first == w.cmdAdd || first == w.cmdAbout);
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
    QCOMPARE(w.focusWidget(), first == w.cmdAdd ? w.cmdAbout : w.cmdAdd);
    QVERIFY(presses.isEmpty());
    // In query mode only 关于 is left with A (新增 is disabled), and Q queries.
    w.optAction[1]->setChecked(true);
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(presses.value(w.cmdAbout), 1);
    QTest::keyClick(&w, Qt::Key_Q, Qt::AltModifier);
    QTRY_COMPARE(presses.value(w.cmdQuery), 1);
    QCOMPARE(presses.value(w.cmdAdd), 0);
}

void TestAccessibility::dialogs_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("input") << QStringLiteral("frmInput");
    QTest::newRow("about") << QStringLiteral("frmAbout");
    QTest::newRow("help") << QStringLiteral("frmHelp");
    QTest::newRow("search") << QStringLiteral("frmSearch");
}

void TestAccessibility::dialogs()
{
    QFETCH(QString, window);
    MainFixture f;
    std::unique_ptr<QWidget> dlg;
    QList<QPair<const char *, const char *>> named;
    if (window == QLatin1String("frmInput")) {
        auto *input = new frmInput(f.w.get());
        dlg.reset(input);
        input->bCreate = true;
        input->sComment = QStringLiteral("ProName");
        input->LoadAvailable();
        named = {{"cboInput", "输入值"}, {"OKButton", "确定(Y)"}, {"CancelButton", "取消(C)"}};
    } else if (window == QLatin1String("frmAbout")) {
        dlg = std::make_unique<frmAbout>(f.w.get());
        named = {{"cmdOK", "OK"}};
    } else if (window == QLatin1String("frmHelp")) {
        dlg = std::make_unique<frmHelp>(f.w.get());
        named = {{"txtHelp", "帮助内容"}, {"cmdClose", "关闭(C)"}};
    } else {
        dlg = std::make_unique<frmSearch>(f.w.get());
        named = {{"txtQuery", "检索内容(F)"}, {"cboSection", "章节(T)"}, {"cmdFind", "检索(S)"},
                 {"grdResults", "检索结果(R)"}};
    }
    ShowActive(dlg.get());
    QVERIFY(!AccName(dlg.get()).isEmpty());
    QStringList problems = NameProblems(dlg.get(), named);
    problems << FocusProblems(dlg.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestAccessibility::inputDialogAccessKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("Alt+Y confirms") << int(Qt::Key_Y) << QStringLiteral("Penicillin");
    QTest::newRow("Alt+C cancels") << int(Qt::Key_C) << QString();
}

void TestAccessibility::inputDialogAccessKeys()
{
    QFETCH(int, key);
    QFETCH(QString, result);
    MainFixture f;
    frmInput dlg(f.w.get());
    dlg.bCreate = true;
    dlg.sComment = QStringLiteral("ProName");
    dlg.LoadAvailable();
    ShowActive(&dlg);
    QTest::keyClicks(dlg.cboInput->edit(), QStringLiteral("Penicillin"));
    QTest::keyClick(&dlg, Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY(!dlg.isVisible());
    QCOMPARE(dlg.sResult, result);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
