#pragma once
// A throwaway PostgreSQL server for the tests: made with initdb in a temporary
// folder and started on first use, listening on a Unix socket in that folder
// only (no TCP port), with fsync off. Run as the unprivileged user nobody when
// the tests run as root (the server refuses root). Stopped and removed when the
// test program ends; a watcher removes it too should the program crash.
//
// Users: velmora, the superuser, logs in without a password; velmora_pw logs
// in with the password kPassword only (SCRAM) and may read and write every table.
// Without the server's programs (Debian's postgresql package) the test
// program fails with a message saying so.

#include <QString>

namespace velmora::test {

class PgServer {
public:
    static const QString kPasswordUser;
    static const QString kPassword;

    // The server, started on first use.
    static PgServer &instance();

    // The connection URI of a database on the server, for a user.
    QString uri(const QString &database, const QString &user = QStringLiteral("velmora")) const;
    // Creates a new database (a copy of the template database, if named) and
    // returns its name.
    QString newDatabase(const QString &templateName = QString());
    // Runs statements as the superuser, as written (no translation), on a
    // database (the server's maintenance database by default); returns the
    // first value of the result (empty when none).
    QString admin(const QString &sql, const QString &database = QStringLiteral("postgres"));
    // The folder of the server's socket.
    QString socketDir() const { return dir_; }

    // Stops the server and removes its folder (at the program's exit).
    void stop();

    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

private:
    PgServer();

    QString dir_;
    QString bin_;
    bool asNobody_ = false;
    int counter_ = 0;
};

} // namespace velmora::test
