#pragma once

#include "item.h"

#include <QIcon>

// The day list's small icons by ItemKind: a calendar page with a red 7 (Weekly), a green 31
// (Monthly) or a blue Y (Yearly). Daily gets a blank icon of the same size, so that every row's
// time starts at the same place.
namespace ItemIcons {

inline constexpr int Size = 16;

QIcon icon(ItemKind kind);
// A repeating item's occurrence: two arrows chasing each other round a circle.
QIcon repeatingIcon();

} // namespace ItemIcons
