#include "app/startup.h"

#include "app/jetconvert.h"
#include "db/compact.h"
#include "db/fulltext.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "db/schema.h"
#include "db/settings.h"
#include "main/artwork.h"
#include "main/frmmain.h"
#include "widgets/qtmsgbox.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

namespace velmora {

namespace {
// A database of the version before the full-text index is indexed here, once
// (a large catalogue takes minutes: the wait cursor shows it). Without the
// index the program still browses and edits, so a failure is told, not fatal.
void prepareSearchIndex(Database &db)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        PrepareSectionIndex(db);
    } catch (const DbError &e) {
        QGuiApplication::restoreOverrideCursor();
        MsgBox(QStringLiteral("未能建立全文检索索引,暂时不能按章节内容检索:%1").arg(e.description()), vbExclamation);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
}
} // namespace

frmMain *SubMain(const QString &programDir)
{
    QString leftovers;
    try {
        const DbSettings settings = LoadDbSettings(programDir);
        // Only a file can have been left half-compacted; a server compacts its own.
        if (!IsServerLocation(settings.path)) {
            leftovers = DescribeCompactionLeftovers(settings.path);
            // An interrupted compaction beside the program leaves no velmo.mdb there either.
            for (const QString &place : settings.searched)
                if (leftovers.isEmpty() && place != settings.path)
                    leftovers = DescribeCompactionLeftovers(place);
        }
        std::unique_ptr<Database> db = OpenOrConvertDatabase(settings);
        // A file that opens with the password but lacks the tables is no use here.
        if (!MissingTables(*db).isEmpty())
            throw DbError(ErrorKind::NotADatabase,
                          QStringLiteral("该文件不是本程序的数据库(缺少本程序的数据表),无法使用:%1")
                              .arg(QDir::toNativeSeparators(settings.path)));
        prepareSearchIndex(*db);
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
    DisableCoreDumps(); // the database key is in this process's memory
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
