// zamp-editorshot: opens a bundle's editor the way a host does, lets it run for a while and
// writes what the host window shows as a PNG. --hover moves the mouse to a point of the
// editor's window (in its pixels) first; --drag then presses the left button there and moves
// it by the offset, and the picture is taken while the button is still held.
//
//   zamp-editorshot [--scale S] [--wait MS] [--hover X,Y [--drag DX,DY]] BUNDLE.vst3 out.png
//
// It needs an X display; without one, run it under a virtual one: xvfb-run zamp-editorshot ...

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/editor_window.h"
#include "host/module.h"
#include "host/plugin.h"
#include "host/x11_client.h"
#include "png_writer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: zamp-editorshot [--scale S] [--wait MS] [--hover X,Y [--drag DX,DY]] "
                 "BUNDLE.vst3 out.png\n");
    return 2;
}

bool readPair(const char* text, int* a, int* b) {
    char rest = 0;
    return std::sscanf(text, "%d,%d%c", a, b, &rest) == 2;
}

}  // namespace

int main(int argc, char** argv) {
    double scale = 1.0;
    int waitMs = 500;
    bool hover = false, drag = false;
    int x = 0, y = 0, dx = 0, dy = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hover") == 0 && i + 1 < argc) {
            if (!readPair(argv[++i], &x, &y)) return usage();
            hover = true;
        } else if (std::strcmp(argv[i], "--drag") == 0 && i + 1 < argc) {
            if (!readPair(argv[++i], &dx, &dy)) return usage();
            drag = true;
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc) {
            waitMs = std::atoi(argv[++i]);
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.size() != 2 || !(scale >= 1.0 && scale <= 4.0) || waitMs < 0 || (drag && !hover))
        return usage();

    vsthost::HostContext host("zamp-editorshot");
    std::string error;
    auto module = vsthost::Module::load(paths[0], &host, &error);
    if (!module) {
        std::fprintf(stderr, "zamp-editorshot: %s\n", error.c_str());
        return 1;
    }
    auto plugin = vsthost::Plugin::create(*module, host, &error);
    auto editor = plugin ? vsthost::EditorWindow::open(*plugin, &error) : nullptr;
    if (!editor) {
        std::fprintf(stderr, "zamp-editorshot: %s\n", error.c_str());
        return 1;
    }
    if (scale != 1.0 && !editor->setContentScale(float(scale)))
        std::fprintf(stderr, "zamp-editorshot: the editor does not scale; taken at 1\n");
    host.runLoop().run(waitMs);
    vsthost::X11Client user;
    const vsthost::XWindow child = user.connected() ? user.firstChild(editor->parentWindow()) : 0;
    if (hover && child == 0) {
        std::fprintf(stderr, "zamp-editorshot: the editor's window cannot be reached\n");
        return 1;
    }
    // Each step gets a few frames of the editor before the next one.
    const int stepMs = 200;
    if (hover) {
        user.motion(child, x, y, 0);
        host.runLoop().run(stepMs);
    }
    if (drag) {
        user.press(child, x, y);
        host.runLoop().run(stepMs);
        for (int step = 1; step <= 4; ++step) {
            user.motion(child, x + dx * step / 4, y + dy * step / 4, vsthost::kButton1Held);
            host.runLoop().run(stepMs / 4);
        }
        host.runLoop().run(stepMs);
    }
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!editor->capture(&pixels, &width, &height)) {
        std::fprintf(stderr, "zamp-editorshot: the display's pixels cannot be read\n");
        return 1;
    }
    if (!gfxshot::writePng(paths[1], pixels.data(), width, height, width)) {
        std::fprintf(stderr, "zamp-editorshot: cannot write %s\n", paths[1].c_str());
        return 1;
    }
    if (drag) {
        user.release(child, x + dx, y + dy);
        host.runLoop().run(stepMs);
    }
    std::printf("%s: %d x %d\n", paths[1].c_str(), width, height);
    return 0;
}
