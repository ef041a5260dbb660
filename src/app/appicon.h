#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace AppIcon {

// The program's icon: the one the icon theme holds under the desktop entry's name where it is
// installed, else the program's own drawing. The main window and its tray icon start with the
// drawing and take the theme's icon once the tray icon is up.
QIcon create();

// The program's own drawing, at the sizes trays and title bars ask for. Reads nothing.
QIcon drawn();

// The icon theme's icon under the desktop entry's name; null where the theme has none. Reading
// the theme's index takes several milliseconds.
QIcon fromTheme();

// The drawing alone: a 16 x 16 picture scaled to size x size pixels, square-edged.
QImage picture(int size);

// The same drawing as an SVG document, for the icon theme's scalable folder.
QByteArray svg();

} // namespace AppIcon
