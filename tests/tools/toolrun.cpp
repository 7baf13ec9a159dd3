/*
 * Helpers for tests that run velmora-db as a child process. RunTool sets the environment and
 * working folder, then returns the exit code, both outputs and whether the tool crashed or hung.
 * ToolWithIni gives a copy its own settings file.
 */
#include "toolrun.h"

#include <QFile>
#include <QProcess>

namespace velmora::test {

const QString kPassword = QStringLiteral("Tool-Test-Pw-7");
const QString kTool = QStringLiteral(VELMORA_BIN_DIR "/velmora-db");

ToolRun RunTool(const QStringList &args, const QString &password, const QString &workDir, const QString &program,
                const QStringList &unset)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Names in unset are removed after the password is inserted, so listing VELMORA_DB_PASSWORD in
    // unset drops it.
    env.insert(QStringLiteral("VELMORA_DB_PASSWORD"), password);
    for (const QString &name : unset)
        env.remove(name);
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    ToolRun r;
    // A run still going after 300000 ms is killed and reported as crashed, with code left at -1
    // and no output read.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.crashed = true;
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString ToolWithIni(const QString &dir, const QByteArray &ini)
{
    const QString program = dir + QStringLiteral("/velmora-db");
    // QFile::copy never overwrites, so this fails when dir already holds a velmora-db.
    if (!QFile::copy(kTool, program))
        return {};
    if (!ini.isEmpty()) {
        QFile f(dir + QStringLiteral("/velmora.ini"));
        if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
            return {};
    }
    return program;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qlonglong Count(Database &db, const QString &sql, const Params &params)
{
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    // Only the first column of the first row is read, as a count.
    return rs->Value(0).toLongLong();
}

} // namespace velmora::test
