#pragma once
// Running the built velmora-db as a separate process, the way a user runs it.

#include "db/engine.h"

#include <QString>
#include <QStringList>
#include <QtTest>

namespace velmora::test {

// The database password the tool is given (in its environment, as users do).
extern const QString kPassword;
extern const QString kTool;

struct ToolRun {
    int code = -1;
    bool crashed = false;
    QString out;
    QString err;
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs the tool with VELMORA_DB_PASSWORD set to password and the variables in unset removed.
ToolRun RunTool(const QStringList &args, const QString &password = kPassword, const QString &workDir = {},
                const QString &program = kTool, const QStringList &unset = {});

// A copy of the tool in dir, with velmora.ini beside it holding ini (none
// when empty), for the settings the tool reads from its own folder. Empty
// when the copy cannot be made.
QString ToolWithIni(const QString &dir, const QByteArray &ini);

QByteArray FileBytes(const QString &path);

// The first value of a statement's first row.
qlonglong Count(Database &db, const QString &sql, const Params &params = {});

} // namespace velmora::test

// A failed run: exit code 1, one line on stderr, no crash.
#define VERIFY_FAILED(run)                                                                         \
    do {                                                                                           \
        QVERIFY2(!(run).crashed, "the tool crashed or hung");                                      \
        QCOMPARE((run).code, 1);                                                                   \
        QCOMPARE((run).errLines().size(), 1);                                                      \
    } while (0)
