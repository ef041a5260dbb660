#pragma once

namespace DisplayServer {

// True when the program draws through a Wayland compositor, which keeps window stacking and
// placement to itself: no window can stay on top, raise itself or choose its place.
bool isWayland();

} // namespace DisplayServer
