#pragma once
// The Jet files in tests/fixtures (made by MakeJetFixture.java) and the rows
// the import must store from them.

#include "db/engine.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace velmora::test {

// Path of a file in tests/fixtures.
QString JetFixture(const QString &name);

struct ExpectedCatalogue {
    QMap<QString, QStringList> rows;   // table -> rows as RowText gives them
    QMap<QString, qint64> lastIds;     // table -> highest id its AutoNumber handed out
};

// Reads <name>.rows.txt of a fixture.
ExpectedCatalogue ReadExpectedRows(const QString &name);

// Every row of a table, each as its values joined by tabs (Null \N, \\ \t \n \r
// escaped), sorted; the same form as the expected rows.
QStringList StoredRows(Database &db, const QString &table);

} // namespace velmora::test
