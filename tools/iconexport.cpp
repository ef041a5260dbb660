// Writes the program's icon into an icon theme tree at build time: PNGs at the theme's usual
// sizes and the scalable SVG, all from the one drawing the program itself shows.
#include "appicon.h"
#include "appinfo.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s THEME-FOLDER\n", argv[0]);
        return 2;
    }
    const QString theme = QFile::decodeName(argv[1]);
    const QString name = AppInfo::DesktopId;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder) || !AppIcon::picture(size).save(folder + u'/' + name + ".png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    const QString scalable = theme + QStringLiteral("/scalable/apps");
    QFile svg(scalable + u'/' + name + ".svg");
    if (!QDir().mkpath(scalable) || !svg.open(QIODevice::WriteOnly) || svg.write(AppIcon::svg()) < 0
        || !svg.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
