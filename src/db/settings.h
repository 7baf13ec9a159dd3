#pragma once
#include <QString>

namespace velmora {

// Where the database is and how to open it.
// Path: VELMORA_DB, else [Database] Path of velmora.ini beside the program,
// else velmo.mdb in the program's folder. Password: VELMORA_DB_PASSWORD,
// else [Database] Password of velmora.ini, else the built-in default.
struct DbSettings {
    QString path;
    QString password;
};

DbSettings LoadDbSettings(const QString &programDir);

} // namespace velmora
