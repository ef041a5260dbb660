// For bench/starttoicon.sh: waits for a window of a class and prints when it came, in
// microseconds since the epoch, and its id. Reads the X server itself, so the time is the
// user's, not the program's, and the wait costs no process per look.
//   bench_watchwindow icon CLASSNAME TIMEOUT_MS
//       a small window of the class shown anywhere: the icon a tray host took in.
//   bench_watchwindow window CLASSNAME TIMEOUT_MS
//       a large top-level window of the class, shown and drawn (the benchmark's X server has
//       no window manager and no compositor: what the window shows is on the screen).
// Prints "ready" once it watches.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> reply(T *r)
{
    return Reply<T>(r, &std::free);
}

long long nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Icons are at most this large; the window is larger.
constexpr int IconSide = 48;

enum class Kind { Icon, Window };

bool isWindowOfClass(xcb_connection_t *c, xcb_window_t w, const std::string &name, Kind kind)
{
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!geometry)
        return false;
    const bool small = geometry->width <= IconSide && geometry->height <= IconSide;
    if (small != (kind == Kind::Icon))
        return false;
    auto wmClass = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
    if (!wmClass)
        return false;
    // Instance name, NUL, class name.
    const auto *text = static_cast<const char *>(xcb_get_property_value(wmClass.get()));
    const int length = xcb_get_property_value_length(wmClass.get());
    return std::string(text, strnlen(text, size_t(length))) == name;
}

// Top-level windows are the root's children; an icon sits deeper, inside the tray host's.
xcb_window_t findWindow(xcb_connection_t *c, xcb_window_t parent, const std::string &name, Kind kind)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!tree)
        return XCB_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        if (isWindowOfClass(c, children[i], name, kind))
            return children[i];
    }
    if (kind == Kind::Icon) {
        for (int i = 0; i < count; ++i) {
            if (const xcb_window_t found = findWindow(c, children[i], name, kind))
                return found;
        }
    }
    return XCB_NONE;
}

// A window mapped but not yet painted shows what was under it: the root's two-colour pattern
// or its plain colour. Any drawn form has more.
bool isDrawn(xcb_connection_t *c, xcb_window_t w)
{
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!geometry)
        return false;
    auto image = reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, geometry->width, geometry->height, ~0u), nullptr));
    if (!image)
        return false;
    const auto *pixels = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image.get()));
    const int count = xcb_get_image_data_length(image.get()) / 4;
    std::set<std::uint32_t> colours;
    for (int i = 0; i < count && colours.size() < 3; ++i)
        colours.insert(pixels[i] & 0xffffff);
    return colours.size() >= 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "icon") != 0 && std::strcmp(argv[1], "window") != 0)) {
        std::fprintf(stderr, "usage: %s icon|window CLASSNAME TIMEOUT_MS\n", argv[0]);
        return 2;
    }
    const Kind kind = std::strcmp(argv[1], "icon") == 0 ? Kind::Icon : Kind::Window;
    const std::string name = argv[2];
    const long long deadline = nowUs() + std::atoll(argv[3]) * 1000;

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::printf("ready\n");
    std::fflush(stdout);

    xcb_window_t window = XCB_NONE;
    while (nowUs() < deadline) {
        if (window == XCB_NONE)
            window = findWindow(c, root, name, kind);
        if (window != XCB_NONE && (kind == Kind::Icon || isDrawn(c, window))) {
            std::printf("%lld %u\n", nowUs(), window);
            return 0;
        }
        // Leaves the processor to the program under test.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "no %s of class %s\n", argv[1], name.c_str());
    return 1;
}
