// The main window: its controls, the two modes, the keys and closing.

#include "main/frmmain.h"

#include "about/about.h"
#include "db/closequietly.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "main/artwork.h"
#include "main/printactions.h"
#include "widgets/accessiblecombo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>

namespace velmora {

namespace {

// Builds a control-array name such as optAction(0) or lblInfo(5), so each element of an array gets
// its own object name.
QString arrayName(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter presses no button of this window.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLineEdit *newTextBox(QWidget *parent, const QString &name, bool readOnly)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setReadOnly(readOnly);
    return t;
}

QLabel *newLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// A combo box is read by its name in its edit field and its popup list too.
void nameControl(QWidget *control, const QString &name)
{
    // The name is set on the control itself and, for a combo box, on whichever parts exist. A
    // non-editable combo has no line edit, so only its popup view is named then.
    control->setAccessibleName(name);
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
        combo->view()->setAccessibleName(name);
    }
}

// A label captions the control after it: the control's accessible name is
// the caption without its colon.
void labelFor(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    // A caption such as 地址: names its box 地址; a caption without a trailing colon is used whole.
    QString name = label->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    nameControl(control, name);
}

} // namespace

frmMain::frmMain(QWidget *parent) : QWidget(parent)
{
    InstallAccessibleCombos(); // before any combo box exists to be read
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kAppTitle);
    setWindowIcon(AppIcon());
    // Controls must exist before the layout places them and before handlers and print actions
    // connect to them.
    createControls();
    createLayout();
    connectHandlers();
    AddPrintActions(*this);
    // The window's centre is moved onto the centre of the screen's available area, using the size
    // rect() reports at this point.
    if (QScreen *screen = this->screen()) // opens centred on the screen
        move(screen->availableGeometry().center() - rect().center());
    // Key preview: the window sees every key before the focused control does.
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    // Undoes the application-wide key filter installed in the constructor, so no later event
    // reaches this window's eventFilter.
    qApp->removeEventFilter(this);
}

void frmMain::createControls()
{
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(LogoPixmap());

    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    // Both mode options share Picture2 as parent, and Qt makes radio buttons exclusive per parent.
    // Choosing one therefore clears the other without touching optLanguage or optMIMS.
    const QString actions[2] = {QStringLiteral("药品维护"), QStringLiteral("药品查询")};
    for (int i = 0; i < 2; ++i) {
        optAction[i] = new QRadioButton(actions[i], Picture2);
        optAction[i]->setObjectName(arrayName("optAction", i));
    }

    tbsSubject = new QTabBar(this);
    tbsSubject->setObjectName(QStringLiteral("tbsSubject"));
    tbsSubject->setAccessibleName(QStringLiteral("主题"));
    tbsSubject->setExpanding(false);
    tbsSubject->setDrawBase(false);
    // Each tab keeps a text key as data beside its caption. Positions are 0-based here but 1-based
    // to callers, so Result is tab 6.
    const char *keys[6] = {"VelName", "CommName", "MIMS", "Manufacturer", "Agency", "Result"};
    const QString captions[6] = {QStringLiteral("商品名"), QStringLiteral("通用名"), QStringLiteral("MIMS分类"),
                                 QStringLiteral("制造商"), QStringLiteral("代理商"), QStringLiteral("查询结果")};
    for (int i = 0; i < 6; ++i) {
        tbsSubject->addTab(captions[i]);
        tbsSubject->setTabData(i, QLatin1String(keys[i]));
    }
    tbsSubject->setCurrentIndex(0);

    const QString languages[2] = {QStringLiteral("中文"), QStringLiteral("英文")};
    // The language options get their own parent, which keeps their exclusivity apart from optMIMS;
    // those reuse the same captions inside Picture3.
    languageRow_ = new QWidget(this);
    for (int i = 0; i < 2; ++i) {
        optLanguage[i] = new QRadioButton(languages[i], languageRow_);
        optLanguage[i]->setObjectName(arrayName("optLanguage", i));
    }
    optLanguage[0]->setChecked(true);

    picVelType = new QWidget(this);
    picVelType->setObjectName(QStringLiteral("picVelType"));
    cboVelType = new QComboBox(picVelType);
    cboVelType->setObjectName(QStringLiteral("cboVelType"));
    cboVelType->setEditable(true);
    // Editable with NoInsert: text can be typed into the field, but pressing Enter does not add it
    // to the list.
    cboVelType->setInsertPolicy(QComboBox::NoInsert);
    nameControl(cboVelType, QStringLiteral("剂型列表"));

    cboSubject = new SimpleCombo(this);
    cboSubject->setObjectName(QStringLiteral("cboSubject"));
    // The edit field takes the focus and the list can be entered too: both carry the name.
    for (QWidget *part : {static_cast<QWidget *>(cboSubject), static_cast<QWidget *>(cboSubject->edit()),
                          static_cast<QWidget *>(cboSubject->view())})
        part->setAccessibleName(QStringLiteral("值列表"));
    // A name whose reading is still wrong gets its 拼音码 corrected from the list's context menu.
    mnuNameCode = new QAction(QStringLiteral("更正拼音码(&P)…"), this);
    mnuNameCode->setObjectName(QStringLiteral("mnuNameCode"));
    // With ActionsContextMenu, the list's right-click menu consists of its actions, here
    // mnuNameCode alone.
    cboSubject->view()->addAction(mnuNameCode);
    cboSubject->view()->setContextMenuPolicy(Qt::ActionsContextMenu);

    picAgency = new QWidget(this);
    picAgency->setObjectName(QStringLiteral("picAgency"));
    const QString infoCaptions[6] = {QStringLiteral("业务代理:"), QStringLiteral("地址:"), QStringLiteral("电话:"),
                                     QStringLiteral("传呼:"),     QStringLiteral("手机:"), QStringLiteral("剂型:")};
    // Only five captions go to the agency page, each paired with an editable contact box. The
    // sixth, at index 5, labels the dosage form list in picVelType.
    for (int i = 0; i < 5; ++i) {
        lblInfo[i] = newLabel(picAgency, arrayName("lblInfo", i), infoCaptions[i]);
        txtAgecy[i] = newTextBox(picAgency, arrayName("txtAgecy", i), false);
        labelFor(lblInfo[i], txtAgecy[i]);
    }
    lblInfo[5] = newLabel(picVelType, arrayName("lblInfo", 5), infoCaptions[5]);
    lblInfo[5]->setBuddy(cboVelType); // the list keeps its own accessible name

    txtComment = new QPlainTextEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtComment->setAccessibleName(QStringLiteral("内容编辑"));
    // Tab leaves the editor instead of inserting a tab character; txtDetail below does the same.
    txtComment->setTabChangesFocus(true);

    const QString labelCaptions[6] = {QStringLiteral("商品名:"), QStringLiteral("通用名:"),
                                      QStringLiteral("英文名:"), QStringLiteral("MIMS分类:"),
                                      QStringLiteral("剂型:"),   QStringLiteral("制造商:")};
    for (int i = 0; i < 6; ++i)
        lblLabel[i] = newLabel(this, arrayName("lblLabel", i), labelCaptions[i]);
    // The three name boxes are read-only: they show the current product and are filled by the
    // display code, not typed into.
    txtProName = newTextBox(this, QStringLiteral("txtProName"), true);
    txtCommName = newTextBox(this, QStringLiteral("txtCommName"), true);
    lstEName = new QListView(this);
    lstEName->setObjectName(QStringLiteral("lstEName"));
    lstMIMS = new QListView(this);
    lstMIMS->setObjectName(QStringLiteral("lstMIMS"));
    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    for (int i = 0; i < 2; ++i) {
        optMIMS[i] = new QRadioButton(languages[i], Picture3);
        optMIMS[i]->setObjectName(arrayName("optMIMS", i));
    }
    optMIMS[0]->setChecked(true);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    txtManufacturer = newTextBox(this, QStringLiteral("txtManufacturer"), true);
    // Listed in label order, so lblLabel(i) becomes the buddy and accessible name of displayed[i];
    // the order must match labelCaptions.
    QWidget *displayed[6] = {txtProName, txtCommName, lstEName, lstMIMS, cboType, txtManufacturer};
    for (int i = 0; i < 6; ++i)
        labelFor(lblLabel[i], displayed[i]);

    tbsDetail = new QTabBar(this);
    tbsDetail->setObjectName(QStringLiteral("tbsDetail"));
    tbsDetail->setAccessibleName(QStringLiteral("详细信息"));
    tbsDetail->setExpanding(false);
    tbsDetail->setDrawBase(false);
    tbsDetail->addTab(QStringLiteral("代理商"));
    tbsDetail->addTab(QStringLiteral("其它信息"));
    tbsDetail->setCurrentIndex(0);
    cboDetail = new QComboBox(this);
    cboDetail->setObjectName(QStringLiteral("cboDetail"));
    nameControl(cboDetail, QStringLiteral("详细项目"));
    txtDetail = new QPlainTextEdit(this);
    txtDetail->setObjectName(QStringLiteral("txtDetail"));
    txtDetail->setAccessibleName(QStringLiteral("详细内容"));
    txtDetail->setReadOnly(true);
    txtDetail->setTabChangesFocus(true);

    cmdAdd = newButton(this, "cmdAdd", QStringLiteral("新增(&A)"));
    cmdDel = newButton(this, "cmdDel", QStringLiteral("删除(&D)"));
    cmdSave = newButton(this, "cmdSave", QStringLiteral("更新(&S)"));
    cmdQuery = newButton(this, "cmdQuery", QStringLiteral("查询(&Q)"));
    cmdClose = newButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    cmdClear = newButton(this, "cmdClear", QStringLiteral("清空(&E)"));
    cmdCompress = newButton(this, "cmdCompress", QStringLiteral("压缩(&P)"));
    cmdAbout = newButton(this, "cmdAbout", QStringLiteral("关于(&A)"));
    cmdHelp = newButton(this, "cmdHelp", QStringLiteral("帮助(&H)"));
    cmdSearch = newButton(this, "cmdSearch", QStringLiteral("检索(&F)"));

    // The IListControl adaptors are made after the widgets they wrap. The shared list code fills
    // and reads the combos and list views through them.
    cboVelTypeList = std::make_unique<ComboList>(cboVelType);
    cboTypeList = std::make_unique<ComboList>(cboType);
    cboDetailList = std::make_unique<ComboList>(cboDetail);
    lstENameList = std::make_unique<ListBoxList>(lstEName);
    lstMIMSList = std::make_unique<ListBoxList>(lstMIMS);
}

void frmMain::connectHandlers()
{
    for (int i = 0; i < 2; ++i) {
        // toggled fires for the option switched off as well as the one switched on. Acting only on
        // true runs each click handler once per change.
        connect(optAction[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optAction_Click(i);
        });
        connect(optLanguage[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optLanguage_Click(i);
        });
        connect(optMIMS[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optMIMS_Click(i);
        });
    }
    // selectingTab_ mutes these handlers while SelectSubjectTab or SelectDetailPage set the index
    // themselves, since those call the handler directly afterwards.
    connect(tbsSubject, &QTabBar::currentChanged, this, [this](int) {
        if (!selectingTab_)
            tbsSubject_Click();
    });
    connect(tbsDetail, &QTabBar::currentChanged, this, [this](int) {
        if (!selectingTab_)
            tbsDetail_Click();
    });
    cboSubject->setOnClick([this] { cboSubject_Click(); });
    cboVelTypeList->setOnClick([this] { cboVelType_Click(); });
    cboDetailList->setOnClick([this] { cboDetail_Click(); });
    // cboType has no click handling: choosing a form waits for the next section choice.

    const std::pair<QPushButton *, void (frmMain::*)()> commands[] = {
        {cmdAdd, &frmMain::cmdAdd_Click},         {cmdDel, &frmMain::cmdDel_Click},
        {cmdSave, &frmMain::cmdSave_Click},       {cmdQuery, &frmMain::cmdQuery_Click},
        {cmdClose, &frmMain::cmdClose_Click},     {cmdClear, &frmMain::cmdClear_Click},
        {cmdCompress, &frmMain::cmdCompress_Click}, {cmdAbout, &frmMain::cmdAbout_Click},
        {cmdHelp, &frmMain::cmdHelp_Click},       {cmdSearch, &frmMain::cmdSearch_Click},
    };
    // Each button runs its member function through the pointer captured by value, so the loop
    // variable's lifetime does not matter.
    for (const auto &[button, handler] : commands)
        connect(button, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
    connect(mnuNameCode, &QAction::triggered, this, [this] { mnuNameCode_Click(); });
}

int frmMain::SubjectTab() const
{
    // 1-based: the first tab is subject 1, the sixth is 6.
    return tbsSubject->currentIndex() + 1;
}

void frmMain::SelectSubjectTab(int tab)
{
    // The flag keeps currentChanged from running tbsSubject_Click. The explicit call then runs it
    // exactly once, including when the tab was already current and no signal would fire.
    selectingTab_ = true;
    tbsSubject->setCurrentIndex(tab - 1);
    selectingTab_ = false;
    tbsSubject_Click();
}

int frmMain::DetailPage() const
{
    return tbsDetail->currentIndex() + 1;
}

void frmMain::SelectDetailPage(int page)
{
    // Same pattern as SelectSubjectTab: one tbsDetail_Click per call, whether or not the page
    // changed.
    selectingTab_ = true;
    tbsDetail->setCurrentIndex(page - 1);
    selectingTab_ = false;
    tbsDetail_Click();
}

bool frmMain::MaintenanceMode() const
{
    return optAction[0]->isChecked();
}

void frmMain::Form_Load()
{
    // Neither mode is selected before this, so the selection always runs optAction_Click.
    optAction[0]->setChecked(true);
    // The notice watch starts after the first mode has loaded its lists through the toggled
    // handler.
    WatchChangeNotices();
}

void frmMain::optAction_Click(int)
{
    const bool maintenance = MaintenanceMode();
    // The last tab is captioned by mode; kTabResult is 1-based, hence the minus one.
    tbsSubject->setTabText(kTabResult - 1, maintenance ? QStringLiteral("其它") : QStringLiteral("查询结果"));
    cmdAdd->setEnabled(maintenance);
    cmdDel->setEnabled(maintenance);
    cmdSave->setEnabled(maintenance);
    cmdQuery->setEnabled(!maintenance);
    // Controls are rearranged for the mode before the subject list refills.
    ArrangeControls();
    tbsSubject_Click();
}

void frmMain::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl+Tab counts. The four modifiers are masked so that other flags, such as the keypad
    // flag, don't matter, while Ctrl+Shift+Tab or Ctrl+Alt+Tab is ignored.
    const Qt::KeyboardModifiers mask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key != Qt::Key_Tab || (modifiers & mask) != Qt::ControlModifier)
        return;
    const int n = SubjectTab();
    // Cycles through the tabs: from tab 3 to tab 4, and from the last tab (6 of 6) back to tab 1.
    SelectSubjectTab(n == tbsSubject->count() ? 1 : n + 1);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets every other event go on unchanged.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // A key event travels from the focused widget up to its parents; take it
    // once, at its first stop inside this window.
    QWidget *focus = QApplication::focusWidget();
    // When a widget has the focus, only the event delivered to it counts; with none, only the one
    // delivered to this window counts. Keys in other top-level windows, such as open dialogs, are
    // left alone.
    if (w->window() != this || (focus ? w != focus : w != this))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Every key passes through Form_KeyDown first. It acts only on Ctrl+Tab and lets that key go
    // on to the focused control as well.
    Form_KeyDown(key->key(), key->modifiers());
    if (key->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return true;
    }
    if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
        cmdSearch_Click();
        return true;
    }
    // Esc presses the cancel button, cmdSave, while it is enabled.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && cmdSave->isEnabled()
        && cmdSave->isVisible()) {
        cmdSave->click();
        return true;
    }
    return false;
}

void frmMain::cmdAbout_Click()
{
    ShowAbout(this);
}

void frmMain::cmdHelp_Click()
{
    ShowHelp(this);
}

void frmMain::cmdClose_Click()
{
    // close() sends the close event, so the unload work runs in closeEvent, the same path the
    // window's close box takes.
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    // The close is always accepted; Form_Unload cannot cancel it.
    event->accept();
}

void frmMain::Form_Unload()
{
    // unloaded_ makes the teardown run once, however often a close event arrives.
    if (unloaded_)
        return;
    unloaded_ = true;
    // The notice watch stops before the connection closes, so it never waits on a closed socket.
    StopWatchingChangeNotices();
    Module1::CloseDb();
    // Every other window of the program goes with the main window, hidden ones too.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // This window is skipped, and so is every top-level widget that is neither a plain window
        // nor a dialog, such as a popup or tool window.
        if (w == this || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
            continue;
        w->close();
    }
}

} // namespace velmora
