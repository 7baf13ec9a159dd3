// velmora-db: creates, queries, compacts and checks the program's database file.

#include "commands.h"

#include "db/engine.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    velmora::DisableCoreDumps(); // rekey holds passwords, every command the key
    QCoreApplication app(argc, argv);
    return velmora::tool::Run(app.arguments().mid(1));
}
