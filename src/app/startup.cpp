#include "app/startup.h"

#include "app/jetconvert.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "db/settings.h"
#include "main/artwork.h"
#include "main/frmmain.h"
#include "widgets/qtmsgbox.h"

#include <QApplication>

namespace velmora {

frmMain *SubMain(const QString &programDir)
{
    try {
        const DbSettings settings = LoadDbSettings(programDir);
        Module1::gDB = OpenOrConvertDatabase(settings.path, settings.password);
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

int RunProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(VELMORA_VERSION_MAJOR)
                                                .arg(VELMORA_VERSION_MINOR)
                                                .arg(VELMORA_VERSION_PATCH));
    QApplication::setWindowIcon(AppIcon());
    InstallQtMsgBox();
    if (!SubMain(QCoreApplication::applicationDirPath()))
        return 1;
    return app.exec();
}

} // namespace velmora
