#pragma once

namespace Startup {

// The program's entry: loads the main window without showing it and runs the event loop.
int Main(int argc, char **argv);

} // namespace Startup
