#pragma once
// Whole-file reads and writes for tests that check a file's bytes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

namespace velmora::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace velmora::test
