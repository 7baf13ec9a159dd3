#include "app/startup.h"

#include "db/compact.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "db/schema.h"
#include "db/settings.h"
#include "main/artwork.h"
#include "main/frmmain.h"
#include "widgets/qtmsgbox.h"

#include <QApplication>
#include <QDir>

namespace velmora {

frmMain *SubMain(const QString &programDir)
{
    QString leftovers;
    try {
        const DbSettings settings = LoadDbSettings(programDir);
        leftovers = DescribeCompactionLeftovers(settings.path);
        std::unique_ptr<Database> db = OpenDatabase(settings.path, settings.password);
        // A file that opens with the password but lacks the tables is no use here.
        if (!MissingTables(*db).isEmpty())
            throw DbError(ErrorKind::NotADatabase,
                          QStringLiteral("该文件不是本程序的数据库(缺少本程序的数据表),无法使用:%1")
                              .arg(QDir::toNativeSeparators(settings.path)));
        Module1::gDB = std::move(db);
    } catch (const DbError &e) {
        // A missing file may have been left under another name by an interrupted compaction.
        QString text = e.description();
        if (e.kind() == ErrorKind::FileMissing && !leftovers.isEmpty())
            text += (text.endsWith(QChar(u'。')) ? QString() : QStringLiteral("。")) + leftovers;
        MsgBox(text, vbExclamation);
        return nullptr;
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()), vbExclamation);
        return nullptr;
    }
    if (!leftovers.isEmpty())
        MsgBox(leftovers, vbInformation);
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
    DisableCoreDumps(); // the database key is in this process's memory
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
