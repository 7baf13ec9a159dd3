#pragma once
// Reading the tables of an old Jet (Access) database file, the format the
// program's catalogue was kept in before. Read-only; the file is never changed.
// The Jet database password is not needed: the file's pages are readable without it.

#include "engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace velmora {

struct JetColumn {
    enum Type { Integer, Boolean, Text, Other };
    QString name;
    Type type = Other;
    bool autoNumber = false;
};

class JetReader {
public:
    // Opens the file; throws DbError (FileMissing, NotADatabase, Damaged, Io)
    // when it is missing, not a Jet file, or cut short.
    explicit JetReader(const QString &path);
    ~JetReader();
    JetReader(const JetReader &) = delete;
    JetReader &operator=(const JetReader &) = delete;

    // Whether the file has a user table of that name (letter case ignored, as in Jet).
    bool HasTable(const QString &table) const;
    // The columns of a table, in table order; throws DbError for an unknown table.
    QList<JetColumn> Columns(const QString &table);

    // Calls onRow with every row of the table, the values of the named columns
    // in that order: Null as a null QVariant, integers as qlonglong, booleans as
    // bool, text (memo of any length) as QString. Returns the number of rows.
    // Throws DbError(Damaged) when the rows cannot all be read.
    using RowFn = std::function<void(const QVariantList &values)>;
    qint64 ReadRows(const QString &table, const QStringList &columns, const RowFn &onRow);

    // The AutoNumber counter of a table: the highest value it has handed out,
    // deleted rows included (0 when the table has none).
    qint64 AutoNumberCounter(const QString &table);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace velmora
