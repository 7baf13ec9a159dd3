#include "about/frmhelp.h"

#include "about/about.h"
#include "about/maker.h"
#include "db/msgbox.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

// Resources of a static library must be registered by hand; this has to
// happen outside any namespace.
static void InitHelpResources()
{
    Q_INIT_RESOURCE(about);
}

namespace velmora {

frmHelp::frmHelp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(kAppTitle + QStringLiteral(" 帮助"));
    setAccessibleName(windowTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setAccessibleName(QStringLiteral("帮助内容"));
    // Links inside the document are followed here; web and mail links go
    // out through OpenLink like the About box's.
    txtHelp->setOpenLinks(false);
    connect(txtHelp, &QTextBrowser::anchorClicked, this, &frmHelp::txtHelp_AnchorClicked);
    txtHelp->setHtml(Document());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *cmdClose = buttons->button(QDialogButtonBox::Close);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setText(QStringLiteral("关闭(&C)"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtHelp);
    layout->addWidget(buttons);

    const int em = fontMetrics().horizontalAdvance(QChar(0x4E2D)); // width of one Chinese character
    resize(em * 46, em * 40);
}

QString frmHelp::Document()
{
    InitHelpResources();
    QFile file(QStringLiteral(":/velmora/help/velmora_help.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString html = QString::fromUtf8(file.readAll());
    // The maker's details live in one place; the document names them by placeholder.
    html.replace(QStringLiteral("{{MAKER}}"), QString::fromUtf8(maker::kMakerName).toHtmlEscaped());
    html.replace(QStringLiteral("{{HOMEPAGE}}"), QString::fromUtf8(maker::kHomePage).toHtmlEscaped());
    html.replace(QStringLiteral("{{AUTHOR}}"), QString::fromUtf8(maker::kAuthorName).toHtmlEscaped());
    html.replace(QStringLiteral("{{MAIL}}"), QString::fromUtf8(maker::kAuthorMail).toHtmlEscaped());
    return html;
}

void frmHelp::txtHelp_AnchorClicked(const QUrl &url)
{
    // Anchors within the document scroll; anything else is an outside link.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
        txtHelp->scrollToAnchor(url.fragment());
    else
        OpenLink(url.toString());
}

void ShowHelp(QWidget *parent)
{
    // One help window at a time: an open one is brought to the front.
    static QPointer<frmHelp> window;
    if (!window)
        window = new frmHelp(parent);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace velmora
