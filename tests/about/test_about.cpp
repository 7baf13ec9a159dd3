// About box, help window and link opening, on real widgets offscreen.

#include "about/about.h"
#include "about/maker.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

using namespace velmora;

namespace {

// The title is expected in the title label, the window title, the accessible names and the help
// window title.
const QString kTitle = QStringLiteral("Qorvin药品信息管理");
// These are read from the maker constants, so the expected tooltips and addresses follow whatever
// those hold.
const QString kHome = QString::fromUtf8(maker::kHomePage);
const QString kMail = QString::fromUtf8(maker::kAuthorMail);

// Opens the About box over parent and runs `during` on it while it is up.
// Whatever `during` does, the box is closed afterwards, so a failing check
// cannot leave the test waiting on a modal dialog. Returns the box as it was
// (a guarded pointer, so the caller can see whether it was deleted).
QPointer<QDialog> RunAbout(QWidget *parent, const std::function<void(QDialog *)> &during)
{
    QPointer<QDialog> seen;
    // The zero-delay callback runs when events are next processed, which is inside ShowAbout while
    // the box is up, so the active modal widget found there is the box.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!seen) {
            // QFAIL records the failure and leaves only this callback; the guard timer is what
            // ends ShowAbout then.
            QFAIL("the About box is not shown modally");
            return;
        }
        during(seen);
        // The reject is queued so that events raised by during finish first. It is skipped when
        // during already closed the box or the box was deleted, since seen is a QPointer.
        if (seen && seen->isVisible())
            QTimer::singleShot(0, seen, [box = seen] { box->reject(); });
    });
    // Last resort against a box that never shows or ignores closing.
    QTimer guard;
    guard.setSingleShot(true);
    // After 10 seconds, whatever modal widget is active is closed, so ShowAbout returns even if
    // the box never appeared.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(10000);
    ShowAbout(parent);
    // seen is null here if no box showed, or if the box was deleted on closing;
    // rebuiltOnEachOpening relies on the latter.
    return seen;
}

template <typename T = QWidget>
T *Child(QWidget *box, const char *name)
{
    // findChild searches all descendants by object name; T defaults to QWidget for checks that
    // need no cast.
    return box->findChild<T *>(QString::fromLatin1(name));
}

// Captures the addresses OpenLink hands on, instead of opening them.
struct CapturedLinks {
    QList<QUrl> urls;
    LinkOpener previous;
    // The recorder replaces the current opener, and the destructor puts the previous one back, so
    // each test's capture ends with its scope. The object must outlive every OpenLink call it is
    // meant to catch.
    CapturedLinks() { previous = SetLinkOpener([this](const QUrl &u) { urls << u; }); }
    ~CapturedLinks() { SetLinkOpener(previous); }
};

// Returns a window only when exactly one visible frmHelp top-level exists, so a second help window
// makes the tests fail instead of picking either one.
QWidget *HelpWindow()
{
    const auto tops = QApplication::topLevelWidgets();
    QWidget *found = nullptr;
    for (QWidget *w : tops)
        if (w->objectName() == QLatin1String("frmHelp") && w->isVisible()) {
            if (found)
                return nullptr; // more than one: not reused
            found = w;
        }
    return found;
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void linkLooks_data();
    void linkLooks();
    void linkClickOpensAddressAndKeepsBoxOpen_data();
    void linkClickOpensAddressAndKeepsBoxOpen();
    void keysAndOkClose_data();
    void keysAndOkClose();
    void rebuiltOnEachOpening();
    void fixedAndCentredOnOwner();
    void accessibleNames_data();
    void accessibleNames();
    void openLinkAddresses_data();
    void openLinkAddresses();
    void helpDocument_data();
    void helpDocument();
    void helpWindowReusedAndModeless();
    void helpLinks_data();
    void helpLinks();
};

void TestAbout::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "lblTitle" << kTitle;
    // The version and "Beta" are joined with no blank between them.
    QTest::newRow("version, no blank before Beta") << "lblVersion" << "Version 1.1.0Beta";
    QTest::newRow("description with four leading spaces") << "lblDescription"
        << QStringLiteral("    本软件适用于医院、药店或其他医药相关单位药品信息的微机辅助管理。"
                          "因我们能力有限,不尽完善之处,敬请广大用户提出宝贵意见。");
    // The disclaimer label exists but is expected to hold no text.
    QTest::newRow("disclaimer") << "lblDisclaimer" << QString();
    QTest::newRow("author caption") << "lblInfo" << QStringLiteral("软件作者:");
    QTest::newRow("maker link") << "lblHomePage" << QString::fromUtf8(maker::kMakerName);
    QTest::newRow("author link") << "lblAuthor" << QString::fromUtf8(maker::kAuthorName);
    QTest::newRow("ok") << "cmdOK" << QStringLiteral("OK");
}

void TestAbout::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    RunAbout(nullptr, [&](QDialog *box) {
        QCOMPARE(box->objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(box->windowTitle(), QStringLiteral("关于") + kTitle);
        QWidget *w = box->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        // A child that is not a label is taken to be the OK button.
        if (auto *label = qobject_cast<QLabel *>(w))
            QCOMPARE(label->text(), text);
        else
            QCOMPARE(qobject_cast<QPushButton *>(w)->text(), text);
    });
}

void TestAbout::linkLooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("home page") << "lblHomePage" << QStringLiteral("访问公司主页") + kHome;
    // The mail tooltip keeps the capital M of "Mailto:", unlike the address handed to the opener.
    QTest::newRow("author") << "lblAuthor" << QStringLiteral("Mailto:") + kMail;
}

void TestAbout::linkLooks()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    RunAbout(nullptr, [&](QDialog *box) {
        auto *link = box->findChild<QLabel *>(name);
        QVERIFY(link);
        QCOMPARE(link->toolTip(), tip);
        // The look a link must have: pure blue text, underlined, 9 points, with the pointing-hand
        // cursor.
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pointSizeF(), 9.0);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // The title uses the larger heading font; ordinary labels are not links.
        QCOMPARE(Child<QLabel>(box, "lblTitle")->font().pointSizeF(), 10.5);
        QVERIFY(!Child<QLabel>(box, "lblInfo")->font().underline());
    });
}

void TestAbout::linkClickOpensAddressAndKeepsBoxOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("home page, mouse") << "lblHomePage" << false << QUrl(kHome);
    QTest::newRow("author, mouse") << "lblAuthor" << false << QUrl(QStringLiteral("mailto:") + kMail);
    // The keyboard path gives the link focus as Tab would, then presses Space.
    QTest::newRow("author, Space with focus") << "lblAuthor" << true << QUrl(QStringLiteral("mailto:") + kMail);
}

void TestAbout::linkClickOpensAddressAndKeepsBoxOpen()
{
    QFETCH(QString, name);
    QFETCH(bool, byKey);
    QFETCH(QUrl, expected);
    CapturedLinks links;
    bool stillOpen = false;
    RunAbout(nullptr, [&](QDialog *box) {
        QWidget *link = box->findChild<QWidget *>(name);
        QVERIFY(link);
        if (byKey) {
            link->setFocus(Qt::TabFocusReason);
            QTest::keyClick(link, Qt::Key_Space);
        } else {
            QTest::mouseClick(link, Qt::LeftButton);
        }
        // Read inside the callback, before RunAbout closes the box, so it shows whether the click
        // itself left the box open.
        stillOpen = box->isVisible();
    });
    QVERIFY(stillOpen);
    // Exactly one address must be opened, so a click that opens twice also fails.
    QCOMPARE(links.urls, QList<QUrl>{expected});
    // The scheme must come out lower-case, even though the mail tooltip shows "Mailto:".
    QCOMPARE(links.urls.value(0).scheme(), expected.scheme());
}

void TestAbout::keysAndOkClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Enter") << int(Qt::Key_Return) << QString();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << QString();
    QTest::newRow("Esc") << int(Qt::Key_Escape) << QString();
    // These rows check that Enter and Esc still close the box when a link has the focus, rather
    // than opening the link.
    QTest::newRow("Enter while a link has the focus") << int(Qt::Key_Return) << "lblAuthor";
    QTest::newRow("Esc while a link has the focus") << int(Qt::Key_Escape) << "lblHomePage";
    // A key of 0 stands for clicking OK instead of pressing a key.
    QTest::newRow("OK button click") << 0 << QString();
}

void TestAbout::keysAndOkClose()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    CapturedLinks links;
    bool closed = false;
    RunAbout(nullptr, [&](QDialog *box) {
        if (!focus.isEmpty()) {
            box->activateWindow();
            // The box must be the active window, or setFocus would not move the application's
            // focus widget, which the next line checks.
            QVERIFY(QTest::qWaitForWindowActive(box));
            box->findChild<QWidget *>(focus)->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), box->findChild<QWidget *>(focus));
        }
        // The key goes to the focus widget, as a real key press would, or to the box when nothing
        // has the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        if (key)
            QTest::keyClick(target, Qt::Key(key));
        else
            QTest::mouseClick(Child<QPushButton>(box, "cmdOK"), Qt::LeftButton);
        closed = !box->isVisible();
    });
    QVERIFY(closed);
    // Closing keys must open no address, even with a link focused.
    QVERIFY(links.urls.isEmpty());
}

void TestAbout::rebuiltOnEachOpening()
{
    QPointer<QDialog> first = RunAbout(nullptr, [](QDialog *box) {
        // Labels are changed in the first box so that a reused box would show "stale" on the
        // second opening.
        Child<QLabel>(box, "lblTitle")->setText(QStringLiteral("stale"));
        Child<QLabel>(box, "lblVersion")->setText(QStringLiteral("stale"));
    });
    QVERIFY(first.isNull()); // deleted once closed
    // Leftover queued events run before the second box opens.
    QApplication::processEvents();

    QString title, version;
    RunAbout(nullptr, [&](QDialog *box) {
        title = Child<QLabel>(box, "lblTitle")->text();
        version = Child<QLabel>(box, "lblVersion")->text();
    });
    QCOMPARE(title, kTitle);
    QCOMPARE(version, QStringLiteral("Version 1.1.0Beta"));
}

void TestAbout::fixedAndCentredOnOwner()
{
    QWidget owner;
    // The owner gets a known geometry and is exposed, so the box's centring can be measured
    // against its frame.
    owner.setGeometry(100, 80, 900, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    RunAbout(&owner, [&](QDialog *box) {
        const Qt::WindowFlags flags = box->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QCOMPARE(box->parentWidget(), &owner);
        const QPoint delta = box->frameGeometry().center() - owner.frameGeometry().center();
        // Centres may differ by up to 4 pixels in total across x and y, which allows for rounding
        // between the two frames.
        QVERIFY2(delta.manhattanLength() <= 4, qPrintable(QStringLiteral("off by %1,%2").arg(delta.x()).arg(delta.y())));
        auto *logo = Child<QLabel>(box, "Image1");
        QCOMPARE(logo->size(), QSize(66, 60));
        QVERIFY(!logo->pixmap().isNull());
        // The description fits in the box without being cut off.
        auto *description = Child<QLabel>(box, "lblDescription");
        // The label's height must be at least what its wrapped text needs at its width.
        QVERIFY(description->height() >= description->heightForWidth(description->width()));
    });
}

void TestAbout::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessible");
    QTest::newRow("box") << "frmAbout" << QStringLiteral("关于") + kTitle;
    QTest::newRow("title") << "lblTitle" << kTitle;
    QTest::newRow("version") << "lblVersion" << "Version 1.1.0Beta";
    QTest::newRow("maker link") << "lblHomePage" << QString::fromUtf8(maker::kMakerName);
    QTest::newRow("author caption without colon") << "lblInfo" << QStringLiteral("软件作者");
    QTest::newRow("author link") << "lblAuthor" << QString::fromUtf8(maker::kAuthorName);
    QTest::newRow("ok") << "cmdOK" << QStringLiteral("OK");
}

void TestAbout::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessible);
    RunAbout(nullptr, [&](QDialog *box) {
        // The row for the box names the box itself, which findChild would not find because it
        // searches only children.
        QWidget *w = name == box->objectName() ? box : box->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->accessibleName(), accessible);
        // These checks run on every data row: the logo has an accessible name, the caption's buddy
        // is the author link, and both separator lines exist.
        QVERIFY(!Child(box, "Image1")->accessibleName().isEmpty());
        QCOMPARE(Child<QLabel>(box, "lblInfo")->buddy(), Child(box, "lblAuthor"));
        QVERIFY(Child(box, "Line1(0)") && Child(box, "Line1(1)"));
    });
}

void TestAbout::openLinkAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("web page") << kHome << QUrl(kHome);
    // OpenLink must lower-case a "Mailto:" scheme.
    QTest::newRow("capitalised mail scheme") << QStringLiteral("Mailto:a.b@example.org")
                                             << QUrl(QStringLiteral("mailto:a.b@example.org"));
    // A local path with a blank and non-Latin characters must become a file URL, not a web
    // address.
    QTest::newRow("local file with a blank") << QStringLiteral("/tmp/说明 书.txt")
                                             << QUrl::fromLocalFile(QStringLiteral("/tmp/说明 书.txt"));
}

void TestAbout::openLinkAddresses()
{
    QFETCH(QString, address);
    QFETCH(QUrl, expected);
    CapturedLinks links;
    OpenLink(address);
    QCOMPARE(links.urls, QList<QUrl>{expected});
}

void TestAbout::helpDocument_data()
{
    // Topics a reader looks for, and every message the program can show.
    QTest::addColumn<QString>("phrase");
    // Each phrase becomes its own data row, named after the phrase, so a failure names the missing
    // text.
    const QStringList phrases = {
        QStringLiteral("通配符"), QStringLiteral("阿莫*"), QStringLiteral("[!x]"), QStringLiteral("[a-z]"),
        QStringLiteral("不区分字母大小写"), QStringLiteral("查询结果"), QStringLiteral("详细"),
        QStringLiteral("新增(&A)"), QStringLiteral("修改(&S)"), QStringLiteral("保存(&S)"),
        QStringLiteral("删除(&D)"), QStringLiteral("新增项目输入"), QStringLiteral("清空(&E)"),
        QStringLiteral("压缩(&P)"), QStringLiteral("velmo.bak"), QStringLiteral("VELMORA_DB"),
        QStringLiteral("VELMORA_DB_PASSWORD"), QStringLiteral("velmora.ini"), QStringLiteral("[Database]"),
        QStringLiteral("Ctrl+Tab"),
        QStringLiteral("对不起!数据库中找不到指定的商品名信息!"), QStringLiteral("对不起!您必须先指定商品名!"),
        QStringLiteral("对不起!您必须先指定药品的商品名!"), QStringLiteral("对不起!您输入的信息已经存在!"),
        QStringLiteral("对不起!指定商品名信息丢失!"), QStringLiteral("对不起!数据库中找不到指定商品名!"),
        QStringLiteral("对不起!找不到该药品信息!"), QStringLiteral("对不起!数据库中找不到指定的英文名!"),
        QStringLiteral("对不起!请先添加剂型!"), QStringLiteral("对不起!没有可删除的记录!"),
        QStringLiteral("对不起!请先指定要删除的记录!"), QStringLiteral("您确实想删除指定的记录吗?"),
        QStringLiteral("压缩完毕!"), QStringLiteral("压缩失败:"),
        QStringLiteral("对不起!数据库中找不到该商品的这个MIMS分类!"),
        QStringLiteral("对不起!数据库中找不到该代理商!"), QStringLiteral("对不起!数据库中找不到该剂型!"),
        QStringLiteral("该记录已被其他用户修改,现在显示的是最新内容。您的修改没有保存,请确认后重新修改。"),
        QStringLiteral("数据库在服务器上,由服务器自行整理空间,无需在本程序中压缩。"),
        QStringLiteral("您确实想清空数据库中的全部记录吗?此操作不能撤销!"),
        QStringLiteral("查询条件中的通配符模式无效"), QStringLiteral("数据库没有打开,无法读取列表。"),
        QStringLiteral("找不到数据库文件"), QStringLiteral("数据库密码不正确,或者该文件不是本程序的数据库"),
        QStringLiteral("数据库没有打开。"), QStringLiteral("数据库没有打开,无法保存。"),
        QStringLiteral("请先关闭其他使用该文件的程序再试"), QStringLiteral("数据库文件正在被压缩或被其他程序独占使用"),
        QStringLiteral("汉语拼音顺序"), QStringLiteral("不会选中任何剂型"), QStringLiteral("Alt+Y"),
        QStringLiteral("全文检索"), QStringLiteral("Ctrl+F"), QStringLiteral("无法检索:"),
        QStringLiteral("无法读取更多检索结果:"), QStringLiteral("它可能已被删除。请重新检索。"),
        QStringLiteral("它可能已被修改。请重新检索。"), QStringLiteral("检索内容中的引号不成对"),
        QStringLiteral("请输入要检索的文字(检索内容不能为空)。"), QStringLiteral("未能建立全文检索索引"),
        QStringLiteral("打印(&P)…"), QStringLiteral("另存为PDF(&F)…"), QStringLiteral("Ctrl+P"),
        QStringLiteral("没有选定药品,无法打印。"), QStringLiteral("没有选定药品,无法保存为PDF。"),
        QStringLiteral("无法写入 PDF 文件"), QStringLiteral("velmora-db pdf"),
        kHome, kMail,
    };
    for (const QString &p : phrases)
        QTest::newRow(qPrintable(p)) << p;
}

void TestAbout::helpDocument()
{
    QFETCH(QString, phrase);
    ShowHelp(nullptr);
    QWidget *help = HelpWindow();
    QVERIFY(help);
    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("txtHelp"));
    QVERIFY(browser);
    const QString text = browser->toPlainText();
    QVERIFY2(text.contains(phrase), qPrintable(phrase));
    // Any "{{" left means a placeholder in the help text was not filled in.
    QVERIFY(!text.contains(QStringLiteral("{{"))); // every placeholder filled in
    // Closing each row's window keeps HelpWindow finding exactly one on the next row.
    help->close();
}

void TestAbout::helpWindowReusedAndModeless()
{
    QWidget owner;
    owner.show();
    ShowHelp(&owner);
    QPointer<QWidget> first = HelpWindow();
    QVERIFY(first);
    QVERIFY(!first->isModal());
    // No modal widget means the help window does not block its owner.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(first->windowTitle(), kTitle + QStringLiteral(" 帮助"));
    QCOMPARE(first->accessibleName(), first->windowTitle());
    QVERIFY(!first->findChild<QTextBrowser *>()->accessibleName().isEmpty());

    ShowHelp(&owner);
    // A second request must bring back the same window rather than open another.
    QCOMPARE(HelpWindow(), first.data()); // still exactly one, the same one

    QTest::keyClick(first, Qt::Key_Escape);
    // QTRY_VERIFY keeps polling, because the window is freed after the key event returns rather
    // than during it.
    QTRY_VERIFY(first.isNull()); // Esc closes and frees it ...
    ShowHelp(&owner);
    QVERIFY(HelpWindow()); // ... and the next request opens a new one
    HelpWindow()->close();
}

void TestAbout::helpLinks_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<bool>("external");
    // An anchor in the document must stay inside the browser; the two external links must reach
    // the opener unchanged.
    QTest::newRow("anchor in the document") << QUrl(QStringLiteral("#query")) << false;
    QTest::newRow("home page") << QUrl(kHome) << true;
    QTest::newRow("mail") << QUrl(QStringLiteral("mailto:") + kMail) << true;
}

void TestAbout::helpLinks()
{
    QFETCH(QUrl, link);
    QFETCH(bool, external);
    CapturedLinks links;
    ShowHelp(nullptr);
    QWidget *help = HelpWindow();
    QVERIFY(help);
    auto *browser = help->findChild<QTextBrowser *>();
    const QString before = browser->toPlainText();
    // Emitting anchorClicked directly acts as a click on that link, without needing to find the
    // link's position in the text.
    emit browser->anchorClicked(link);
    QCOMPARE(links.urls, external ? QList<QUrl>{link} : QList<QUrl>{});
    if (!external) // an anchor moves the view to its section
        QVERIFY(browser->verticalScrollBar()->value() > 0);
    // Unchanged text shows the browser did not load the link as a new document.
    QCOMPARE(browser->toPlainText(), before); // the document stays loaded
    help->close();
}

// QTEST_MAIN creates the application and runs every private slot, with each _data slot feeding its
// test's rows. The moc include is needed because TestAbout is declared in this .cpp file.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
