#pragma once
// Bringing a catalogue across from an old Jet (Access) database file: every row
// of the nine tables, ids as they are, into a new encrypted database.

#include "engine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class JetReader;

struct JetTableCount {
    QString table;
    qint64 read = 0;
    qint64 written = 0;
};

struct JetImportResult {
    QList<JetTableCount> tables;   // the nine tables, in schema order
    QStringList inconsistencies;   // rows that break the consistency rules, imported as they are
};

// Copies the nine tables from reader into db, which must be empty: creates the
// schema, copies every row with its ids, keeps the AutoNumber counters beyond
// every id the old file handed out, and reports links to missing rows. All in
// one transaction. Throws DbError; db is left without any change then.
JetImportResult CopyJetCatalogue(JetReader &reader, Database &db);

// Converts the Jet file jetPath into a new database file destPath (which must
// not exist), encrypted with password. The rows are written to a temporary
// file beside destPath, renamed to destPath only when complete. Throws DbError;
// on failure nothing is left behind and jetPath is never changed.
JetImportResult ImportJetFile(const QString &jetPath, const QString &destPath, const QString &password);

} // namespace velmora
