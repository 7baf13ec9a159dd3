#include "input/frminput.h"

#include "db/filllist.h"
#include "db/msgbox.h"
#include "widgets/simplecombo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <exception>

namespace velmora {

namespace {

// Window coordinates are designed in twips; 15 twips make one pixel at 96 dpi.
constexpr int px(int twips)
{
    return twips / 15;
}

struct SubjectKey {
    const char *key;
    const char *sql;    // the list of stored values, column 1 the record id where there is one
    const char *suffix; // the prompt after "请输入或选择"
};

const SubjectKey kSubjectKeys[] = {
    {"ProName", "SELECT ProductName,Pro_ID FROM ProductName ORDER BY ProductName", "商品名:"},
    {"CommName", "SELECT CommonName,CommName_ID FROM CommonNames ORDER BY CommonName", "通用名"},
    {"EName", "SELECT DISTINCT EName FROM VelmoEName ORDER BY EName", "英文名"},
    {"MIMS_C", "SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=False ORDER BY VelmoKinds",
     "MIMS分类名(中文)"},
    {"MIMS_E", "SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=True ORDER BY VelmoKinds",
     "MIMS分类名(英文)"},
    {"Manufacturer", "SELECT Manufacturer,Manu_ID FROM Manufacturer ORDER BY Manufacturer", "制造商名"},
    {"Agent", "SELECT AgentCompany,Agen_ID FROM AgentCompany ORDER BY AgentCompany", "代理商"},
    {"VelStyle", "SELECT DISTINCT 剂型 FROM DosageStyle ORDER BY 剂型", "剂型"},
};

const SubjectKey *findKey(const QString &key)
{
    for (const SubjectKey &k : kSubjectKeys)
        if (SameIgnoringCase(key, QString::fromLatin1(k.key)))
            return &k;
    return nullptr;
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

frmInput::frmInput(QWidget *parent)
    : QDialog(parent), lblTip(new QLabel(this)), cboInput(new SimpleCombo(this)),
      OKButton(new QPushButton(this)), CancelButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmInput"));
    // A fixed dialog: no resizing, no minimise or maximise button, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(6990), px(4305));
    setWindowTitle(QStringLiteral("新增输入"));
    setModal(true);

    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setText(QStringLiteral("请选择或输入商品名:"));
    lblTip->move(px(240), px(120));
    lblTip->adjustSize();
    lblTip->setBuddy(cboInput);

    cboInput->setObjectName(QStringLiteral("cboInput"));
    cboInput->setGeometry(px(120), px(480), px(6735), px(3060));
    cboInput->setAccessibleName(QStringLiteral("输入值"));
    cboInput->edit()->setAccessibleName(QStringLiteral("输入值"));
    cboInput->view()->setAccessibleName(QStringLiteral("输入值"));

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setText(QStringLiteral("确定(&Y)"));
    OKButton->setAccessibleName(withoutAmpersand(OKButton->text()));
    OKButton->setGeometry(px(3960), px(3720), px(1215), px(375));
    OKButton->setDefault(true);

    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setText(QStringLiteral("取消(&C)"));
    CancelButton->setAccessibleName(withoutAmpersand(CancelButton->text()));
    CancelButton->setGeometry(px(5640), px(3720), px(1215), px(375));

    setTabOrder(cboInput, OKButton);
    setTabOrder(OKButton, CancelButton);
    cboInput->setFocus();

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    cboInput->setOnDblClick([this] { cboInput_DblClick(); });
}

void frmInput::LoadAvailable()
{
    try {
        const SubjectKey *key = findKey(sComment);
        if (!key)
            return; // an unknown subject keeps the design caption, prompt and an empty list

        lblTip->setText(QStringLiteral("请输入或选择") + QString::fromUtf8(key->suffix));
        lblTip->adjustSize();
        setWindowTitle(bCreate ? QStringLiteral("新增项目输入") : QStringLiteral("更新项目输入"));
        FillList(*cboInput, QString::fromUtf8(key->sql));
        if (bCreate)
            return;

        for (int i = 0; i < cboInput->ListCount(); ++i) {
            if (SameIgnoringCase(cboInput->List(i), sResult)) {
                cboInput->SetListIndex(i);
                break;
            }
        }
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()), vbOKOnly | vbExclamation);
    }
}

void frmInput::OKButton_Click()
{
    const QString typed = cboInput->Text().trimmed();
    lResultID = 0;
    for (int i = 0; i < cboInput->ListCount(); ++i) {
        if (SameIgnoringCase(cboInput->List(i), typed)) {
            lResultID = cboInput->ItemData(i);
            break;
        }
    }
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
