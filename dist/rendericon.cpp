// Writes the program's icon as PNG files for the hicolor icon theme:
//   velmora-rendericon OUTDIR NAME SIZE...
// writes OUTDIR/SIZExSIZE/apps/NAME.png for each SIZE, drawn by AppIcon().

#include "main/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

// Exit status 2 means bad arguments and 1 means a picture could not be made or written. Sizes are
// handled in order, so files written for earlier sizes stay when a later size fails.
int main(int argc, char **argv)
{
    // The application object must exist before AppIcon() or QIcon::pixmap() can draw anything, and
    // arguments() reads the list given to it.
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: velmora-rendericon OUTDIR NAME SIZE...\n";
        return 2;
    }
    const QDir out(args.at(1));
    const QIcon icon = velmora::AppIcon();
    // mid(3) skips the program, OUTDIR and NAME; for example, a size of 48 writes
    // OUTDIR/48x48/apps/NAME.png.
    for (const QString &arg : args.mid(3)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size <= 0) {
            err << "not a size: " << arg << '\n';
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QLatin1Char('/') + args.at(2) + QStringLiteral(".png"));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        // QIcon::pixmap can return a smaller picture than asked for, so a wrong size is refused
        // instead of being written.
        if (image.size() != QSize(size, size)) {
            err << "the icon has no " << size << "x" << size << " picture\n";
            return 1;
        }
        // mkpath also creates OUTDIR and any missing parents.
        if (!out.mkpath(folder) || !image.save(file, "PNG")) {
            err << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
