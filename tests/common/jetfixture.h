#pragma once
// The Jet files in tests/fixtures (made by MakeJetFixture.java) and the rows
// the import must store from them.

#include "db/engine.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace velmora::test {

// Path of a file in tests/fixtures.
QString JetFixture(const QString &name);

// The whole content of a file (empty when it cannot be read).
QByteArray FileBytes(const QString &path);

struct ExpectedCatalogue {
    QMap<QString, QStringList> rows;   // table -> rows as RowText gives them
    QMap<QString, qint64> lastIds;     // table -> highest id its AutoNumber handed out
};

// Reads <name>.rows.txt of a fixture.
ExpectedCatalogue ReadExpectedRows(const QString &name);

// Every row of a table, each as its values joined by tabs (Null \N, \\ \t \n \r
// escaped), sorted; the same form as the expected rows.
QStringList StoredRows(Database &db, const QString &table);

// Makes every file write past `bytes` fail, as a full disk would, while it lives
// (the signal that would end the process meanwhile is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace velmora::test
