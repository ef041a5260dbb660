#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace AppIcon {

// The program's icon: the one the icon theme holds under the desktop entry's name where it is
// installed, else the program's own drawing. The main window's icon and the notification icon.
QIcon create();

// The drawing alone: a 16 x 16 picture scaled to size x size pixels, square-edged.
QImage picture(int size);

// The same drawing as an SVG document, for the icon theme's scalable folder.
QByteArray svg();

} // namespace AppIcon
