// The crash report's picture: the crashed process's window read from the X
// display by the program run as its own helper. The X library is loaded
// here, as SDL loads it for the windows; this file is compiled on its own,
// since the X headers' names (None, Bool, Status ...) would clash with the
// engine's in a batch.
#include "app/crashScreenshot.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"

// Last, after every engine header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
/// The few X calls the picture needs, from the X library.
struct XLibrary
{
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*free)(void*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    Bool (*translateCoordinates)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long,
                        int) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;

    bool load()
    {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        const auto bind = [library](auto& function, const char* name)
        {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        return bind(openDisplay, "XOpenDisplay") && bind(closeDisplay, "XCloseDisplay") &&
               bind(defaultRootWindow, "XDefaultRootWindow") && bind(queryTree, "XQueryTree") &&
               bind(free, "XFree") && bind(internAtom, "XInternAtom") &&
               bind(getWindowProperty, "XGetWindowProperty") &&
               bind(getWindowAttributes, "XGetWindowAttributes") &&
               bind(translateCoordinates, "XTranslateCoordinates") && bind(getImage, "XGetImage") &&
               bind(setErrorHandler, "XSetErrorHandler");
    }
};

/// A window going away while it is looked at is no reason to end the helper.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

/// The process a window names in its _NET_WM_PID, or 0.
unsigned long processOf(const XLibrary& x, Display* display, Window window, Atom processAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long process = 0;
    if (x.getWindowProperty(display, window, processAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                            &after, &data) == Success &&
        data && format == 32 && count == 1)
        process = *reinterpret_cast<unsigned long*>(data);
    if (data)
        x.free(data);
    return process;
}

/// The largest viewable window of process under window, searched through
/// the tree (a window manager puts its frames between).
void findLargest(const XLibrary& x, Display* display, Window window, Atom processAtom, unsigned long process,
                 int depth, Window& best, long& bestArea)
{
    XWindowAttributes attributes;
    if (x.getWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        processOf(x, display, window, processAtom) == process)
    {
        const long area = long(attributes.width) * attributes.height;
        if (area > bestArea)
        {
            best = window;
            bestArea = area;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (depth > 8 || !x.queryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        findLargest(x, display, children[i], processAtom, process, depth + 1, best, bestArea);
    if (children)
        x.free(children);
}

/// The channel a mask selects, widened or narrowed to 8 bits.
std::uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long width = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return std::uint8_t(value * 255 / width);
}

bool writeFile(const char* file, const std::uint8_t* bytes, std::uint32_t size)
{
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = true;
    while (size > 0 && written)
    {
        const ssize_t count = ::write(fd, bytes, size);
        written = count > 0;
        if (written)
        {
            bytes += count;
            size -= std::uint32_t(count);
        }
    }
    return ::close(fd) == 0 && written;
}
} // namespace

namespace CrashScreenshot
{
int writeWindowOfProcess(const char* processId, const char* file)
{
    char* end = nullptr;
    const unsigned long process = std::strtoul(processId ? processId : "", &end, 10);
    XLibrary x;
    if (process == 0 || !end || *end != '\0' || !file || !*file || !std::getenv("DISPLAY") || !x.load())
        return 1;
    Display* display = x.openDisplay(nullptr);
    if (!display)
        return 1;
    x.setErrorHandler(&ignoreXError);
    const Window root = x.defaultRootWindow(display);
    Window window = 0;
    long area = 0;
    findLargest(x, display, root, x.internAtom(display, "_NET_WM_PID", True), process, 0, window, area);

    // What the screen shows at the window's place, cut to the screen.
    XWindowAttributes screen;
    XWindowAttributes attributes;
    int left = 0;
    int top = 0;
    Window child = 0;
    XImage* image = nullptr;
    if (window && x.getWindowAttributes(display, root, &screen) &&
        x.getWindowAttributes(display, window, &attributes) &&
        x.translateCoordinates(display, window, root, 0, 0, &left, &top, &child))
    {
        const int x0 = std::max(left, 0);
        const int y0 = std::max(top, 0);
        const int x1 = std::min(left + attributes.width, screen.width);
        const int y1 = std::min(top + attributes.height, screen.height);
        if (x1 > x0 && y1 > y0)
            image =
                x.getImage(display, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    }
    int result = 1;
    if (image && image->width > 0 && image->height > 0 && image->height <= 4096)
    {
        GBitmap picture(std::uint32_t(image->width), std::uint32_t(image->height), false, GFXFormatR8G8B8);
        for (int y = 0; y < image->height; ++y)
        {
            std::uint8_t* out = picture.getAddress(0, y);
            for (int column = 0; column < image->width; ++column, out += 3)
            {
                const unsigned long pixel = XGetPixel(image, column, y);
                out[0] = channel(pixel, image->red_mask);
                out[1] = channel(pixel, image->green_mask);
                out[2] = channel(pixel, image->blue_mask);
            }
        }
        MemStream jpeg(64 * 1024);
        if (writeJPEG(&picture, jpeg, 75) && writeFile(file, jpeg.getBuffer(), jpeg.getStreamSize()))
            result = 0;
    }
    if (image)
        XDestroyImage(image);
    x.closeDisplay(display);
    return result;
}
} // namespace CrashScreenshot
