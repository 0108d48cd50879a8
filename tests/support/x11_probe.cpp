// A small X client for the window tests: what xdotool and xwininfo cannot tell.
//   x11_probe grab             exit 0 if the pointer can be grabbed, 3 if another client holds it
//   x11_probe shot WINDOW OUT  the window's pixels as a binary PPM
//   x11_probe pointer          the pointer's position on the root window
//   x11_probe window TITLE     shows a small window of that title in the top-left corner until killed
//   x11_probe close WINDOW     asks the window to close, as a window manager's close button does
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

int Grab(Display* display) {
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        std::puts("free");
        return 0;
    }
    std::puts(result == AlreadyGrabbed ? "held" : "refused");
    return 3;
}

int Shot(Display* display, Window window, const char* path) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return 1;
    FILE* out = std::fopen(path, "wb");
    if (!out) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>((p & image->red_mask) >> 16),
                                          static_cast<unsigned char>((p & image->green_mask) >> 8),
                                          static_cast<unsigned char>(p & image->blue_mask)};
            std::fwrite(rgb, 1, 3, out);
        }
    std::fclose(out);
    XDestroyImage(image);
    return 0;
}

int Pointer(Display* display) {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned int mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    std::printf("%d %d\n", rootX, rootY);
    return 0;
}

// A window manager that is still starting may drop a map request: ask again
// until the window is up.
int ShowWindow(Display* display, const char* title) {
    // Small and in the top-left corner, where the tests never click.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 60, 40, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = 60;
    hints.height = 40;
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, title);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    bool mapped = false;
    for (int tries = 0; !mapped; ++tries) {
        if (tries % 10 == 0) XMapWindow(display, window);
        XSync(display, False);
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify) mapped = true;
        }
        if (!mapped) usleep(20000);
    }
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
    }
}

// WM_DELETE_WINDOW, the request every window manager sends for its close button.
int Close(Display* display, Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &e)) return 1;
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_probe: cannot open the display\n");
        return 2;
    }
    int result = 2;
    if (argc == 2 && std::strcmp(argv[1], "grab") == 0) result = Grab(display);
    else if (argc == 4 && std::strcmp(argv[1], "shot") == 0)
        result = Shot(display, Window(std::strtoul(argv[2], nullptr, 0)), argv[3]);
    else if (argc == 2 && std::strcmp(argv[1], "pointer") == 0) result = Pointer(display);
    else if (argc == 3 && std::strcmp(argv[1], "window") == 0) result = ShowWindow(display, argv[2]);
    else if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        result = Close(display, Window(std::strtoul(argv[2], nullptr, 0)));
    else std::fprintf(stderr, "usage: x11_probe grab | shot WINDOW OUT.ppm | pointer | window TITLE | close WINDOW\n");
    XCloseDisplay(display);
    return result;
}
