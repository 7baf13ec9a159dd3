#include "app/startup.h"

#include "app/jetconvert.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "db/settings.h"
#include "main/artwork.h"
#include "main/frmmain.h"
#include "widgets/qtmsgbox.h"

#include <QApplication>
#include <QTimer>

namespace velmora {

frmMain *SubMain(const QString &programDir)
{
    try {
        const DbSettings settings = LoadDbSettings(programDir);
        Module1::gDB = OpenOrConvertDatabase(settings);
    } catch (const DbError &e) {
        MsgBox(e.description(), vbExclamation);
        return nullptr;
    } catch (const std::exception &e) {
        MsgBox(QString::fromLocal8Bit(e.what()), vbExclamation);
        return nullptr;
    }
    auto *window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    QCoreApplication::processEvents();
    window->show();
    QCoreApplication::processEvents();
    return window;
}

namespace {
// `--quit-after MS` closes the window MS milliseconds after it is shown: a check
// that an installed program starts on its database (exit status 0).
void closeWhenAsked(frmMain *window)
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--quit-after"));
    bool ok = false;
    const int ms = at > 0 && at + 1 < args.size() ? args.at(at + 1).toInt(&ok) : 0;
    if (ok && ms >= 0)
        QTimer::singleShot(ms, window, &QWidget::close);
}
} // namespace

int RunProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(VELMORA_VERSION_MAJOR)
                                                .arg(VELMORA_VERSION_MINOR)
                                                .arg(VELMORA_VERSION_PATCH));
    QApplication::setWindowIcon(AppIcon());
    // Ties the window to the installed .desktop file (its name and icon under Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    InstallQtMsgBox();
    frmMain *window = SubMain(QCoreApplication::applicationDirPath());
    if (!window)
        return 1;
    closeWhenAsked(window);
    return app.exec();
}

} // namespace velmora
