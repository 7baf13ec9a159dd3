/*
 * Builds the About dialog in two steps. BuildControls creates the widgets and layouts, then
 * Form_Load fills in texts, tooltips and accessible names, so it must run after the labels exist.
 * The two link labels pass their activated() signal to handlers that give OpenLink the home page
 * or a Mailto: address, and OK accepts the dialog. Spacings and sizes are written in twips and
 * converted through Twips(this, ...). ShowAbout makes one box per opening, runs it modally and
 * deletes it afterwards.
 */
#include "about/frmabout.h"

#include "about/about.h"
#include "about/linklabel.h"
#include "about/maker.h"
#include "about/songfont.h"
#include "db/msgbox.h"
#include "main/artwork.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace velmora {

namespace {

// Description() puts four spaces of indentation in front of this text.
const QString kDescription = QStringLiteral(
    "本软件适用于医院、药店或其他医药相关单位药品信息的微机辅助管理。"
    "因我们能力有限,不尽完善之处,敬请广大用户提出宝贵意见。");

// One half of the etched rule: a one-pixel line in a palette colour.
QFrame *RuleLine(const QString &name, QPalette::ColorRole role, QWidget *parent)
{
    // Without autoFillBackground the background role is not painted and the line would be
    // invisible; the fixed height of 1 makes it one pixel thick.
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(role);
    line->setAccessibleName(QStringLiteral("分隔线"));
    return line;
}

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // A fixed dialog: no resizing, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BuildControls();
    Form_Load();
}

void frmAbout::BuildControls()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The program's mark, as on the main window's icon, in a 66 x 60 frame.
    Image1->setPixmap(AppIcon().pixmap(QSize(60, 60), devicePixelRatioF()));
    Image1->setAlignment(Qt::AlignCenter);
    // A fixed size keeps the logo's frame at 66 x 60, so the heading beside it lines up whatever
    // pixmap is drawn.
    Image1->setFixedSize(66, 60);
    Image1->setAccessibleName(QStringLiteral("程序徽标"));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(SongFont(10.5));

    // This is placeholder text; Form_Load replaces it with VersionLine().
    lblVersion = new QLabel(QStringLiteral("Version"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With a fixed width, the wrapped description breaks its lines at 4755 twips instead of
    // widening the dialog.
    lblDescription->setFixedWidth(Twips(this, 4755));

    lblHomePage = new LinkLabel(QString::fromUtf8(maker::kMakerName), this);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));

    lblInfo = new QLabel(QStringLiteral("软件作者:"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));

    lblAuthor = new LinkLabel(QString::fromUtf8(maker::kAuthorName), this);
    lblAuthor->setObjectName(QStringLiteral("lblAuthor"));
    lblInfo->setBuddy(lblAuthor);

    // The grey line sits above the light one, and with zero spacing in the rule layout the pair
    // looks etched.
    QFrame *grey = RuleLine(QStringLiteral("Line1(1)"), QPalette::Mid, this);
    QFrame *white = RuleLine(QStringLiteral("Line1(0)"), QPalette::Light, this);

    lblDisclaimer = new QLabel(this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(cmdOK->text());
    cmdOK->setMinimumSize(Twips(this, 1260), Twips(this, 345));
    // Default button: Enter presses it; QDialog maps Esc to reject(), which
    // closes the box the same way.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    // Both links and the button route to the handlers below, so the keyboard (Space on a link) and
    // the mouse take the same path.
    connect(lblHomePage, &LinkLabel::activated, this, &frmAbout::lblHomePage_Click);
    connect(lblAuthor, &LinkLabel::activated, this, &frmAbout::lblAuthor_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    // Arrangement after the design: logo beside title and version, the
    // description below, the two links on one row, an etched rule, and the
    // warning beside the OK button.
    auto *heading = new QVBoxLayout;
    heading->setSpacing(Twips(this, 240));
    heading->addSpacing(Twips(this, 120));
    heading->addWidget(lblTitle);
    heading->addWidget(lblVersion);
    heading->addStretch();

    auto *top = new QHBoxLayout;
    top->setSpacing(Twips(this, 60));
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    auto *links = new QHBoxLayout;
    links->setContentsMargins(Twips(this, 400), 0, 0, 0);
    links->addWidget(lblHomePage);
    links->addStretch();
    links->addWidget(lblInfo);
    links->addWidget(lblAuthor);

    auto *rule = new QVBoxLayout;
    rule->setSpacing(0);
    rule->addWidget(grey);
    rule->addWidget(white);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblDisclaimer, 1);
    bottom->addWidget(cmdOK, 0, Qt::AlignBottom);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(Twips(this, 120), Twips(this, 120), Twips(this, 120), Twips(this, 120));
    // SetFixedSize sizes the dialog to its layout's hint and stops resizing, so it fits the texts
    // that Form_Load sets later.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addLayout(top);
    root->addWidget(lblDescription);
    root->addLayout(links);
    root->addSpacing(Twips(this, 60));
    root->addLayout(rule);
    root->addLayout(bottom);
}

QString frmAbout::VersionLine()
{
    // For example, version numbers 2, 1 and 0 give "Version 2.1.0Beta", with no space before Beta.
    return QStringLiteral("Version ") + QString::number(VELMORA_VERSION_MAJOR) + QLatin1Char('.')
        + QString::number(VELMORA_VERSION_MINOR) + QLatin1Char('.')
        + QString::number(VELMORA_VERSION_PATCH) + QStringLiteral("Beta");
}

QString frmAbout::Description()
{
    return QStringLiteral("    ") + kDescription;
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("关于") + kAppTitle);
    setAccessibleName(windowTitle());

    lblTitle->setText(kAppTitle);
    lblVersion->setText(VersionLine());
    lblDescription->setText(Description());
    // The disclaimer is left empty, so the row beside OK shows no text.
    lblDisclaimer->setText(QString());

    const QString home = QString::fromUtf8(maker::kHomePage);
    lblHomePage->setToolTip(QStringLiteral("访问公司主页") + home);
    lblAuthor->setToolTip(QStringLiteral("Mailto:") + QString::fromUtf8(maker::kAuthorMail));

    // The accessible names copy the texts set above, so this loop must come after the setText
    // calls. trimmed() drops the description's four leading spaces. The casts give the initializer
    // list a single QLabel* type that also covers the two LinkLabels.
    for (QLabel *label : {lblTitle, lblVersion, lblDescription, static_cast<QLabel *>(lblHomePage),
                          static_cast<QLabel *>(lblAuthor), lblDisclaimer})
        label->setAccessibleName(label->text().trimmed());
    // The visible text ends in a colon; the accessible name leaves it out.
    lblInfo->setAccessibleName(QStringLiteral("软件作者"));
    lblHomePage->setAccessibleDescription(lblHomePage->toolTip());
    lblAuthor->setAccessibleDescription(lblAuthor->toolTip());
}

void frmAbout::lblHomePage_Click()
{
    OpenLink(QString::fromUtf8(maker::kHomePage));
}

void frmAbout::lblAuthor_Click()
{
    // OpenLink turns the "Mailto:" prefix into a mailto URL, which the desktop hands to a mail
    // program.
    OpenLink(QStringLiteral("Mailto:") + QString::fromUtf8(maker::kAuthorMail));
}

void frmAbout::cmdOK_Click()
{
    // accept() ends the exec() in ShowAbout; Esc reaches the same end through reject().
    accept();
}

void ShowAbout(QWidget *parent)
{
    // A fresh box for every opening, gone once it has closed.
    QPointer<frmAbout> box = new frmAbout(parent);
    box->exec();
    delete box.data();
    // Lets events queued while the box closed run before control returns to the caller.
    QApplication::processEvents();
}

} // namespace velmora
