#include "startup.h"

#include <QApplication>

namespace Startup {

int Main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return app.exec();
}

} // namespace Startup
