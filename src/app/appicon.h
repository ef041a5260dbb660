#pragma once

#include <QIcon>

namespace AppIcon {

// The program's own 16 x 16 picture: the main window's icon and the notification icon.
QIcon create();

} // namespace AppIcon
