/*
 * Goes by the platform plugin's name; the prefix also covers wayland-egl.
 */
#include "displayserver.h"

#include <QGuiApplication>

namespace DisplayServer {

bool isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace DisplayServer
