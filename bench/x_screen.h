#pragma once
// The screen of an X display as a seller's eye and hand meet it: real input through the X
// server (the XTest extension) and pixels read back from the root window, which without a
// compositor holds exactly what is shown. The pixels come through shared memory (MIT-SHM)
// where the server offers it, so that reading a whole window costs the probe about a
// millisecond rather than the tens a copy through the socket takes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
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
        dropShared();
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool open() const { return display_ != nullptr; }
    bool hasXTest() const { return xtest_; }
    bool sharedMemory() const { return shared_ != nullptr; }
    bool useShm = true;  // false: every reading through the socket, as a plain client does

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
        if (XImage* shared = useShm ? sharedImage(r) : nullptr) {
            if (XShmGetImage(display_, root_, shared, origin_.x + r.x, origin_.y + r.y,
                             AllPlanes) == 0) {
                return {};
            }
            return {shared->data, shared->data + static_cast<std::size_t>(shared->bytes_per_line) *
                                                     static_cast<std::size_t>(shared->height)};
        }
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
    // A shared image of the region's size, made again when the size changes; null without
    // MIT-SHM.
    XImage* sharedImage(Region r) {
        if (shared_ != nullptr && shared_->width == r.w && shared_->height == r.h) {
            return shared_;
        }
        dropShared();
        if (XShmQueryExtension(display_) == 0) {
            return nullptr;
        }
        const int screen = DefaultScreen(display_);
        shared_ =
            XShmCreateImage(display_, DefaultVisual(display_, screen),
                            static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr,
                            &segment_, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
        if (shared_ == nullptr) {
            return nullptr;
        }
        segment_.shmid = shmget(IPC_PRIVATE,
                                static_cast<std::size_t>(shared_->bytes_per_line) *
                                    static_cast<std::size_t>(shared_->height),
                                IPC_CREAT | 0600);
        void* memory = segment_.shmid < 0 ? nullptr : shmat(segment_.shmid, nullptr, 0);
        segment_.shmaddr = shared_->data =
            reinterpret_cast<std::intptr_t>(memory) == -1 ? nullptr : static_cast<char*>(memory);
        segment_.readOnly = False;
        if (segment_.shmaddr == nullptr || XShmAttach(display_, &segment_) == 0) {
            dropShared();
            return nullptr;
        }
        XSync(display_, False);
        attached_ = true;
        return shared_;
    }
    void dropShared() {
        if (shared_ == nullptr) {
            return;
        }
        if (attached_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
        }
        if (segment_.shmaddr != nullptr) {
            shmdt(segment_.shmaddr);
        }
        if (segment_.shmid >= 0) {
            shmctl(segment_.shmid, IPC_RMID, nullptr);
        }
        shared_->data = nullptr;
        XDestroyImage(shared_);
        shared_ = nullptr;
        attached_ = false;
        segment_ = {};
        segment_.shmid = -1;
    }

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
    XImage* shared_ = nullptr;
    XShmSegmentInfo segment_{0, -1, nullptr, False};
    bool attached_ = false;
};

}  // namespace bench
