#pragma once
// The screen of an X display as a seller's eye and hand meet it: real input through the X
// server (the XTest extension) and pixels read back from the root window, which without a
// compositor holds exactly what is shown.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Point {
    int x = 0;
    int y = 0;
};

struct Region {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class XScreen {
  public:
    XScreen() : display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr) {
            root_ = DefaultRootWindow(display_);
            int event = 0;
            int error = 0;
            int major = 0;
            int minor = 0;
            xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
        }
    }
    ~XScreen() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool open() const { return display_ != nullptr; }
    bool hasXTest() const { return xtest_; }

    // The first viewable window whose title contains `title`; its client area's top left on
    // the root window is where every point and region given to this class starts from.
    bool findWindow(const std::string& title) {
        window_ = search(root_, title);
        if (window_ == 0) {
            return false;
        }
        Window child = 0;
        return XTranslateCoordinates(display_, window_, root_, 0, 0, &origin_.x, &origin_.y,
                                     &child) != 0;
    }
    bool windowShown(const std::string& title) { return search(root_, title) != 0; }
    Point origin() const { return origin_; }

    void click(Point at) {
        move(at);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }
    // One notch of the wheel: button 4 turns it up, 5 down.
    void wheel(Point at, bool down) {
        move(at);
        const unsigned button = down ? 5 : 4;
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XFlush(display_);
    }

    // The region's pixels as shown now; empty when the server could not give them.
    std::vector<char> grab(Region r) {
        XImage* image =
            XGetImage(display_, root_, origin_.x + r.x, origin_.y + r.y, static_cast<unsigned>(r.w),
                      static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return {};
        }
        std::vector<char> pixels(image->data,
                                 image->data + static_cast<std::size_t>(image->bytes_per_line) *
                                                   static_cast<std::size_t>(image->height));
        XDestroyImage(image);
        return pixels;
    }

  private:
    void move(Point at) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), origin_.x + at.x, origin_.y + at.y,
                             CurrentTime);
    }

    std::string title(Window w) {
        const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(display_, w, name, 0, 1024, False, utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            text.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        if (text.empty()) {
            char* old = nullptr;
            if (XFetchName(display_, w, &old) != 0 && old != nullptr) {
                text = old;
                XFree(old);
            }
        }
        return text;
    }

    Window search(Window w, const std::string& wanted) {
        XWindowAttributes attributes{};
        if (w != root_ && XGetWindowAttributes(display_, w, &attributes) != 0 &&
            attributes.map_state == IsViewable && title(w).find(wanted) != std::string::npos) {
            return w;
        }
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, w, &rootReturn, &parent, &children, &count) == 0) {
            return 0;
        }
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = search(children[i], wanted);
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    Window window_ = 0;
    Point origin_;
    bool xtest_ = false;
};

}  // namespace bench
