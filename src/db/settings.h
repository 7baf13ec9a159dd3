#pragma once
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora {

class Database;

// Where the database is and how to open it.
//
// The program's folder is its home when it holds velmora.ini or velmo.mdb (a copy
// run from its own folder, as `make run` does); otherwise, as for an installed
// program whose folder is not writable, the user's folders are: velmo.mdb in
// the data folder (~/.local/share/Velmora) and velmora.ini in the config folder
// (~/.config/Velmora).
// Path: VELMORA_DB (relative to the working folder), else [Database] Path of
// velmora.ini (relative to the home folder), else velmo.mdb in the home folder.
// A postgresql:// (or postgres://) URI there names a database server and is
// kept as written.
// Password: VELMORA_DB_PASSWORD, else [Database] Password of velmora.ini, else
// the built-in default (for a file; a server then gets no password from us and
// its client library uses PGPASSWORD or ~/.pgpass).
struct DbSettings {
    QString path;
    QString password;
    bool passwordSet = false; // the password came from VELMORA_DB_PASSWORD or the ini file
    QString iniPath; // the velmora.ini read (it need not exist)
    // The places the default velmo.mdb was looked for when no setting names
    // the file and the program's folder does not hold it: the program's
    // folder, then the user's data folder. Empty otherwise.
    QStringList searched;
};

DbSettings LoadDbSettings(const QString &programDir);

// The user's data and config folders of the program, whichever process asks.
QString UserDataDir();
QString UserConfigDir();

// Opens the database the settings name. When it is missing from every place
// searched, the error names them all and says where the file belongs.
std::unique_ptr<Database> OpenConfiguredDatabase(const DbSettings &settings);

} // namespace velmora
