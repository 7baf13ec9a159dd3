#include "input/frminput.h"

#include "db/errorbox.h"
#include "db/filllist.h"
#include "db/statements.h"
#include "input/inputseam.h"
#include "db/msgbox.h"
#include "widgets/simplecombo.h"
#include "widgets/twips.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>

#include <exception>

namespace velmora {

namespace {

struct SubjectList {
    Subject subject;
    QString sql;        // the list of stored values, column 1 the record id where there is one
    const char *suffix; // the prompt after "请输入或选择"
};

const SubjectList kSubjectLists[] = {
    {Subject::ProName, schema::kAllProducts, "商品名:"},
    {Subject::CommName,
     QStringLiteral("SELECT CommonName,CommName_ID,coalesce(CodeFixed,NameCode) FROM CommonNames ORDER BY NameKey"),
     "通用名"},
    {Subject::EName, QStringLiteral("SELECT DISTINCT EName FROM VelmoEName ORDER BY EName"), "英文名"},
    {Subject::MIMS_C, schema::kChineseKinds, "MIMS分类名(中文)"},
    {Subject::MIMS_E, schema::kEnglishKinds, "MIMS分类名(英文)"},
    {Subject::Manufacturer,
     QStringLiteral("SELECT Manufacturer,Manu_ID,coalesce(CodeFixed,NameCode) FROM Manufacturer ORDER BY NameKey"),
     "制造商名"},
    {Subject::Agent, schema::kAllAgents, "代理商"},
    // Each form once: distinct texts have distinct keys.
    {Subject::VelStyle, QStringLiteral("SELECT 剂型 FROM DosageStyle GROUP BY NameKey, 剂型 ORDER BY NameKey"), "剂型"},
};

const SubjectList *findList(Subject subject)
{
    for (const SubjectList &l : kSubjectLists)
        if (l.subject == subject)
            return &l;
    return nullptr;
}

// Text entry: a printable key or Backspace without Ctrl, Alt or Meta, or input method text.
bool isTyping(const QEvent *event)
{
    if (event->type() == QEvent::InputMethod)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return key->key() == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint());
}

QString withoutAmpersand(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

} // namespace

bool SameIgnoringCase(const QString &a, const QString &b)
{
    // Qt folds case per character by Unicode's rules: É/é, Σ/σ/ς, Ж/ж all match.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace {
// An entry whose text is text, letter case apart.
IListControl::Match sameAs(const QString &text)
{
    return [text](const ListRows &rows, int i) { return rows.text(i).compare(text, Qt::CaseInsensitive) == 0; };
}
} // namespace

frmInput::frmInput(QWidget *parent)
    : QDialog(parent), lblTip(new QLabel(this)), cboInput(new SimpleCombo(this)),
      OKButton(new QPushButton(this)), CancelButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmInput"));
    // A fixed dialog: no resizing, no minimise or maximise button, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("新增输入"));
    setModal(true);

    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setText(QStringLiteral("请选择或输入商品名:"));
    lblTip->setBuddy(cboInput);

    cboInput->setObjectName(QStringLiteral("cboInput"));
    cboInput->setAccessibleName(QStringLiteral("输入值"));
    cboInput->edit()->setAccessibleName(QStringLiteral("输入值"));
    cboInput->view()->setAccessibleName(QStringLiteral("输入值"));

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setText(QStringLiteral("确定(&Y)"));
    OKButton->setAccessibleName(withoutAmpersand(OKButton->text()));
    OKButton->setDefault(true);

    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setText(QStringLiteral("取消(&C)"));
    CancelButton->setAccessibleName(withoutAmpersand(CancelButton->text()));

    arrangeControls();

    setTabOrder(cboInput, OKButton);
    setTabOrder(OKButton, CancelButton);
    cboInput->setFocus();

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    cboInput->setOnDblClick([this] { cboInput_DblClick(); });
    cboInput->view()->installEventFilter(this);
}

void frmInput::arrangeControls()
{
    // The prompt above the list, the two buttons at the bottom right, with the
    // design's margins and gaps. The prompt and the buttons take the room
    // their captions need, the buttons at least their design size; the
    // dialog's size is fixed to what the layout asks for.
    cboInput->setMinimumWidth(Twips(this, 6735));
    cboInput->setFixedHeight(Twips(this, 3060)); // a larger font takes rows from the list, not the dialog
    for (QPushButton *b : {OKButton, CancelButton})
        b->setMinimumSize(Twips(this, 1215), Twips(this, 375));

    auto *prompt = new QHBoxLayout;
    prompt->addSpacing(Twips(this, 240 - 120));
    prompt->addWidget(lblTip);
    prompt->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Twips(this, 5640 - 3960 - 1215));
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(Twips(this, 120), Twips(this, 120), Twips(this, 6990 - 120 - 6735),
                             Twips(this, 4305 - 3720 - 375));
    root->setSpacing(Twips(this, 180));
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addLayout(prompt);
    root->addWidget(cboInput);
    root->addLayout(buttons);
    root->activate();
}

void frmInput::LoadAvailable()
{
    Guarded([this] {
        const SubjectList *key = findList(SubjectOfKey(sComment));
        if (!key)
            return; // an unknown subject keeps the design caption, prompt and an empty list

        lblTip->setText(QStringLiteral("请输入或选择") + QString::fromUtf8(key->suffix));
        setWindowTitle(bCreate ? QStringLiteral("新增项目输入") : QStringLiteral("更新项目输入"));
        FillList(*cboInput, key->sql);
        if (bCreate)
            return;

        const int i = cboInput->FindIf(sameAs(sResult));
        if (i >= 0)
            cboInput->SetListIndex(i);
    });
}

void frmInput::OKButton_Click()
{
    const QString typed = cboInput->Text().trimmed();
    lResultID = 0;
    const int i = cboInput->FindIf(sameAs(typed));
    if (i >= 0)
        lResultID = cboInput->ItemData(i);
    sResult = typed; // as typed, also when it matched an entry of other letter case
    accept();
}

void frmInput::CancelButton_Click()
{
    sResult.clear();
    reject();
}

void frmInput::cboInput_DblClick()
{
    if (!cboInput->Text().isEmpty())
        OKButton_Click();
}

bool frmInput::eventFilter(QObject *watched, QEvent *event)
{
    // The edit field and its list are one control: text typed while the list
    // has the focus goes to the edit field, replacing the picked entry's text,
    // instead of making the list jump to an entry that starts with it.
    if (watched == cboInput->view() && isTyping(event)) {
        QLineEdit *edit = cboInput->edit();
        if (cboInput->view()->hasFocus()) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
        QCoreApplication::sendEvent(edit, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmInput::keyPressEvent(QKeyEvent *event)
{
    // Esc is the Cancel button; the close box, by contrast, leaves the results alone.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora
