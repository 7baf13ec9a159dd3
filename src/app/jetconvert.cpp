/*
 * Handles a database file that fails to open because it is an old Jet file. OpenOrConvertDatabase
 * asks the user first and refuses when the backup name is already taken. convertInPlace then
 * imports into a hidden file beside the original and swaps the names, so the new database takes
 * the original path and the original becomes the backup. Any failure, from reserving the name
 * through renaming, is rethrown by failConversion as a DbError that says the original is
 * unchanged. The closing message lists inconsistencies the import reported.
 */
#include "app/jetconvert.h"

#include "db/jetimport.h"
#include "db/msgbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryFile>

namespace velmora {

namespace {

// Inconsistent rows listed in the closing message; the rest are counted.
constexpr int kListedInconsistencies = 10;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void failConversion(const QString &cause)
{
    throw DbError(ErrorKind::Other, QStringLiteral("对不起!旧数据库未能转换,原文件没有改动。\n%1").arg(cause));
}

QString doneMessage(const JetImportResult &result, const QString &path, const QString &backup)
{
    QString text = QStringLiteral("转换完毕!旧数据库的全部数据已复制到新的数据库 %1,原文件保留为 %2。")
                       .arg(shown(path), shown(backup));
    const QStringList &found = result.inconsistencies;
    if (!found.isEmpty()) {
        text += QStringLiteral("\n\n发现 %1 处不一致的数据,已照原样转换:\n").arg(found.size());
        // For example, 13 inconsistencies list the first 10, followed by a line saying 3 more were
        // not listed.
        text += found.mid(0, kListedInconsistencies).join(QLatin1Char('\n'));
        if (found.size() > kListedInconsistencies)
            text += QStringLiteral("\n……(其余 %1 处未列出)").arg(found.size() - kListedInconsistencies);
    }
    return text;
}

// Converts path into a new file beside it, then puts the new file in its place
// with the original moved to backup; undoes the move when the second rename fails.
JetImportResult convertInPlace(const QString &path, const QString &backup, const QString &password)
{
    const QFileInfo info(path);
    QString converted;
    {
        // The temporary file only reserves a unique hidden name in the same folder, where XXXXXX
        // becomes random characters. It is deleted when reserve goes out of scope, so the import
        // can create the file itself.
        QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX.new"));
        if (!reserve.open())
            failConversion(QStringLiteral("无法在数据库所在的文件夹中建立新文件(可能没有写入权限):%1").arg(shown(info.absolutePath())));
        converted = reserve.fileName();
    } // removed here: the import creates it

    JetImportResult result;
    try {
        // An import error surfaces as failConversion's message wrapping the import's own
        // description.
        result = ImportJetFile(path, converted, password);
    } catch (const DbError &e) {
        failConversion(e.description());
    }
    // The original is renamed to the backup before the new file takes its name. If the second
    // rename fails, the backup is renamed back so the original is again at path.
    if (!QFile::rename(path, backup)) {
        QFile::remove(converted);
        failConversion(QStringLiteral("无法把原文件改名为 %1。").arg(shown(backup)));
    }
    if (!QFile::rename(converted, path)) {
        QFile::rename(backup, path);
        QFile::remove(converted);
        failConversion(QStringLiteral("无法把转换好的数据库改名为 %1。").arg(shown(path)));
    }
    return result;
}

} // namespace

QString JetBackupPath(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".jet.mdb"));
}

std::unique_ptr<Database> OpenOrConvertDatabase(const DbSettings &settings)
{
    try {
        return OpenConfiguredDatabase(settings);
    } catch (const DbError &e) {
        // Only a Jet file is offered for conversion; every other error passes through unchanged.
        if (e.kind() != ErrorKind::JetFile)
            throw;
        const QString &path = settings.path;
        const QString &password = settings.password;
        const QString backup = JetBackupPath(path);
        const QString question =
            QStringLiteral("数据库文件 %1 是旧版 Access (Jet) 格式的药品数据库,本程序不能直接打开。\n\n"
                           "是否现在把它转换为本程序的格式?\n\n"
                           "转换会把全部数据原样复制到一个新的加密数据库,以原来的文件名保存,然后打开它;"
                           "原文件不作任何改动,改名保留为同一文件夹中的 %2。\n"
                           "选择“否”则不转换,程序退出。")
                .arg(shown(path), QFileInfo(backup).fileName());
        // Answering No rethrows the original Jet error, and the program then exits.
        if (MsgBox(question, vbYesNo | vbQuestion) != vbYes)
            throw;
        const QFileInfo kept(backup);
        // isSymLink catches a dangling link, which exists() reports as absent but a rename would
        // still overwrite.
        if (kept.exists() || kept.isSymLink())
            throw DbError(ErrorKind::Other,
                          QStringLiteral("对不起!无法转换:文件 %1 已经存在。为免覆盖以前保留的旧数据库,"
                                         "请先将该文件移走或改名,再启动本程序。原数据库没有改动。")
                              .arg(shown(backup)));
        // The wait cursor is restored on both the throwing and the normal path before any message
        // box appears.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        JetImportResult result;
        std::unique_ptr<Database> db;
        try {
            result = convertInPlace(path, backup, password);
            // The converted file is opened with the same password the import used to create it.
            db = OpenDatabase(path, password);
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
        MsgBox(doneMessage(result, path, backup), vbInformation);
        return db;
    }
}

} // namespace velmora
