/*
 * A lazily created singleton PostgreSQL server for tests. The constructor finds the newest
 * installed server programs, runs initdb in a temporary folder (as nobody when running as root),
 * rewrites pg_hba.conf, starts the server on a Unix socket there, registers an exit handler and a
 * detached watcher that both stop it, and creates the password role. admin opens a new libpq
 * connection per call through the socket address uri builds. stop is idempotent and removes the
 * folder.
 */
#include "pgserver.h"

#include <libpq-fe.h>

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace velmora::test {

// Used both in the pg_hba.conf line that demands SCRAM and in the CREATE ROLE at the end of the
// constructor.
const QString PgServer::kPasswordUser = QStringLiteral("velmora_pw");
const QString PgServer::kPassword = QStringLiteral("Pw-Secret-7q");

namespace {

// qFatal ends the whole test program, so no test runs against a half-made server.
[[noreturn]] void failSetup(const QString &what)
{
    qFatal("测试用的 PostgreSQL 服务器无法启动: %s", qPrintable(what));
}

// The newest server's programs folder, /usr/lib/postgresql/<version>/bin.
QString findServerBin()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric collation orders version folders by number, so "9" sorts before "16"; the reverse
    // loop then picks the highest version that has both programs.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*v);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    failSetup(QStringLiteral("找不到 /usr/lib/postgresql/*/bin/initdb 和 pg_ctl;"
                             "请安装 postgresql 软件包(scripts/install-deps.sh)。"));
}

// Lets the plain function given to std::atexit reach the instance.
PgServer *gServer = nullptr;

void stopAtExit()
{
    if (gServer)
        gServer->stop();
}

} // namespace

PgServer &PgServer::instance()
{
    // The instance is never deleted, so it is still valid when stopAtExit runs at program exit.
    static PgServer *server = new PgServer;
    return *server;
}

PgServer::PgServer()
{
    bin_ = findServerBin();
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/velmora-pg-XXXXXX"));
    if (!tmp.isValid())
        failSetup(QStringLiteral("无法建立临时文件夹"));
    // The folder must outlive tmp; stop removes it instead.
    tmp.setAutoRemove(false);
    dir_ = tmp.path();
    // Under root the folder is handed to nobody so the server, run as nobody, can write its data
    // and socket there.
    asNobody_ = ::geteuid() == 0;
    if (asNobody_) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(QFile::encodeName(dir_).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            failSetup(QStringLiteral("无法把临时文件夹交给用户 nobody"));
    }

    const QString data = dir_ + QStringLiteral("/data");
    // Merged channels and a null stdin make any failure message carry the program's output and
    // keep it from waiting on input.
    auto run = [this](const QString &program, const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        if (asNobody_)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                                           bin_ + QLatin1Char('/') + program}
                                                   + args);
        else
            p.start(bin_ + QLatin1Char('/') + program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            failSetup(program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()) + p.errorString());
    };
    // Trust authentication with superuser velmora lets admin connect without a password; --no-sync
    // skips flushing to disk.
    run(QStringLiteral("initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("velmora"),
                                   QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                   QStringLiteral("--no-locale"), QStringLiteral("--no-sync")});
    {
        QFile hba(data + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
            failSetup(QStringLiteral("无法写 pg_hba.conf"));
        // pg_hba.conf lines are matched in order, so the SCRAM line for kPasswordUser must precede
        // the catch-all trust line or that user would log in without a password.
        hba.write(QStringLiteral("local all %1 scram-sha-256\nlocal all all trust\n").arg(kPasswordUser).toUtf8());
    }
    // -w waits until the server accepts connections; an empty listen_addresses opens no TCP port
    // and -k puts the socket in dir_.
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), data, QStringLiteral("-w"), QStringLiteral("-s"), QStringLiteral("-l"),
         dir_ + QStringLiteral("/server.log"), QStringLiteral("-o"),
         QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c full_page_writes=off -c synchronous_commit=off"
                        " -c max_connections=40 -c lc_messages=C")
             .arg(dir_),
         QStringLiteral("start")});
    // gServer is set before the handler is registered so stopAtExit always finds the instance.
    gServer = this;
    std::atexit(stopAtExit);

    // Should this program die without running its exit handlers, the watcher
    // stops the server and removes the folder once the program is gone.
    const QString stopCommand = QStringLiteral("%1%2/pg_ctl -D %3 -m immediate -s stop")
                                    .arg(asNobody_ ? QStringLiteral("runuser -u nobody -- ") : QString(), bin_, data);
    // The watcher checks /proc for this program's pid every second; once it is gone and the data
    // folder still exists, it stops the server and deletes the folder. After a normal stop the
    // folder is already gone and it does nothing.
    QProcess watcher;
    watcher.setProgram(QStringLiteral("sh"));
    watcher.setArguments({QStringLiteral("-c"),
                          QStringLiteral("while [ -d /proc/%1 ]; do sleep 1; done; if [ -d %2 ]; then %3; rm -rf %4; fi")
                              .arg(QCoreApplication::applicationPid())
                              .arg(data, stopCommand, dir_)});
    watcher.setStandardInputFile(QProcess::nullDevice());
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    watcher.startDetached();

    // Runs after the server is up, as the trust-authenticated superuser.
    admin(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE pg_read_all_data, pg_write_all_data")
              .arg(kPasswordUser, kPassword));
}

void PgServer::stop()
{
    // An empty dir_ means the server was already stopped, so repeat calls do nothing.
    if (dir_.isEmpty())
        return;
    QStringList args{bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir_ + QStringLiteral("/data"),
                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-s"), QStringLiteral("stop")};
    if (asNobody_)
        args = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + args;
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Without runuser, takeFirst moves the pg_ctl path out of args to serve as the program.
    p.start(asNobody_ ? QStringLiteral("runuser") : args.takeFirst(), args);
    p.waitForFinished(30000);
    QDir(dir_).removeRecursively();
    dir_.clear();
}

QString PgServer::uri(const QString &database, const QString &user) const
{
    // The host part is empty and the host parameter names the socket folder, percent-encoded, so
    // libpq connects through the Unix socket.
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(user, database, QString::fromLatin1(QUrl::toPercentEncoding(dir_)));
}

QString PgServer::newDatabase(const QString &templateName)
{
    // Names run t1, t2, … per instance, so each call gets a fresh database.
    const QString name = QStringLiteral("t%1").arg(++counter_);
    admin(templateName.isEmpty() ? QStringLiteral("CREATE DATABASE %1").arg(name)
                                 : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, templateName));
    return name;
}

QString PgServer::admin(const QString &sql, const QString &database)
{
    const QByteArray conninfo = uri(database).toUtf8();
    // The unique_ptr closes the connection with PQfinish when admin returns.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        failSetup(QString::fromUtf8(PQerrorMessage(conn.get())));
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn.get(), sql.toUtf8().constData()), &PQclear);
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failSetup(sql + QStringLiteral(": ") + QString::fromUtf8(PQerrorMessage(conn.get())));
    // Only the first column of the first row is returned; statements without rows give an empty
    // string.
    return PQntuples(r.get()) > 0 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
}

} // namespace velmora::test
