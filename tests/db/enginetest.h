#pragma once
// What the engine's tests share: the values a statement returns, and the data
// rows that run a test on both storages.

#include "db/engine.h"
#include "tempdb.h"

#include <QStringList>
#include <QtTest>

namespace velmora::test {

// The first column of every row the statement returns, as text.
inline QStringList column(Database &db, const QString &sql, const Params &params = {})
{
    QStringList values;
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext())
        values << rs->Value(0).toString();
    return values;
}

// The behaviour tests run on both storages: a row "file" and a row "server".
inline void backends()
{
    QTest::addColumn<Storage>("storage");
    QTest::newRow("file") << Storage::File;
    QTest::newRow("server") << Storage::Server;
}

// The storage of the row running.
inline Storage storage()
{
    QFETCH(Storage, storage);
    return storage;
}

} // namespace velmora::test
