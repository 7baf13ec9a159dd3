// velmora-db: creates, queries, compacts and checks the program's database file.

#include "commands.h"

#include "db/engine.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    velmora::DisableCoreDumps(); // rekey holds passwords, every command the key
    // Laying out text for a PDF needs fonts, so a QGuiApplication; it draws
    // nothing on screen, so it needs no display unless a platform is set.
    if (argc > 1 && std::strcmp(argv[1], "pdf") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The command reports its own result in one line; Qt's notes about the
        // session (no runtime folder, say) would only add noise to it.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        });
        QGuiApplication app(argc, argv);
        return velmora::tool::Run(app.arguments().mid(1));
    }
    QCoreApplication app(argc, argv);
    return velmora::tool::Run(app.arguments().mid(1));
}
