// EditorWindow: the host's parent window on xcb and the plug-in frame.
#include "host/editor_window.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include "host/host_owned.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace vsthost {

using namespace Steinberg;

namespace {

// The frame the view talks back to: resizing the host window, and the host's run loop.
class PlugFrame final : public HostOwned<IPlugFrame> {
public:
    explicit PlugFrame(EditorWindow::Impl& owner) : owner_(owner) {}
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;

private:
    EditorWindow::Impl& owner_;
};

}  // namespace

struct EditorWindow::Impl {
    Plugin& plugin;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    IPlugView* view = nullptr;
    bool attached = false;
    PlugFrame frame{*this};
    int resizeRequests = 0;

    explicit Impl(Plugin& p) : plugin(p) {}
    ~Impl() {
        plugin.host().runLoop().setIdle(nullptr);
        if (view) {
            if (attached) view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        if (connection) {
            if (window) xcb_destroy_window(connection, window);
            xcb_disconnect(connection);
        }
    }

    void setWindowSize(int width, int height) {
        const uint32_t values[] = {uint32_t(width > 0 ? width : 1), uint32_t(height > 0 ? height : 1)};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(connection);
    }

    // The host's own window events; nothing here needs them.
    void drainEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) free(event);
    }
};

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (view == nullptr || newSize == nullptr || view != owner_.view) return kInvalidArgument;
    ++owner_.resizeRequests;
    owner_.setWindowSize(newSize->getWidth(), newSize->getHeight());
    ViewRect current;
    view->getSize(&current);
    if (current.getWidth() != newSize->getWidth() || current.getHeight() != newSize->getHeight())
        view->onSize(newSize);
    return kResultOk;
}

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj) {
    if (obj && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid.toTUID()))
        return owner_.plugin.host().runLoop().queryInterface(iid, obj);
    return HostOwned<IPlugFrame>::queryInterface(iid, obj);
}

EditorWindow::EditorWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EditorWindow::~EditorWindow() = default;

std::unique_ptr<EditorWindow> EditorWindow::open(Plugin& plugin, std::string* error) {
    auto fail = [&](const char* message) {
        if (error) *error = message;
        return nullptr;
    };
    if (!plugin.controller()) return fail("the plug-in has no controller");
    if (std::getenv("DISPLAY") == nullptr) return fail("no X display ($DISPLAY is not set)");
    auto impl = std::make_unique<Impl>(plugin);
    int screenNumber = 0;
    impl->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(impl->connection)) return fail("cannot connect to the X display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(impl->connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return fail("the X display has no such screen");
    const xcb_screen_t* screen = screens.data;

    impl->view = plugin.controller()->createView(Vst::ViewType::kEditor);
    if (!impl->view) return fail("the controller makes no editor view");
    if (impl->view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return fail("the view does not support X11 embedding");
    impl->view->setFrame(&impl->frame);
    ViewRect size;
    impl->view->getSize(&size);

    impl->window = xcb_generate_id(impl->connection);
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(impl->connection, XCB_COPY_FROM_PARENT, impl->window, screen->root, 0, 0,
                      uint16_t(size.getWidth() > 0 ? size.getWidth() : 1),
                      uint16_t(size.getHeight() > 0 ? size.getHeight() : 1), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(impl->connection, impl->window);
    xcb_flush(impl->connection);

    if (impl->view->attached(reinterpret_cast<void*>(uintptr_t(impl->window)), kPlatformTypeX11EmbedWindowID) !=
        kResultOk)
        return fail("the view refused to attach");
    impl->attached = true;
    Impl* raw = impl.get();
    plugin.host().runLoop().setIdle([raw] { raw->drainEvents(); });
    return std::unique_ptr<EditorWindow>(new EditorWindow(std::move(impl)));
}

IPlugView* EditorWindow::view() const { return impl_->view; }

ViewRect EditorWindow::viewSize() const {
    ViewRect size;
    impl_->view->getSize(&size);
    return size;
}

uint32_t EditorWindow::parentWindow() const { return impl_->window; }

void EditorWindow::parentSize(int* width, int* height) const {
    *width = *height = 0;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        impl_->connection, xcb_get_geometry(impl_->connection, impl_->window), nullptr);
    if (geometry) {
        *width = geometry->width;
        *height = geometry->height;
        free(geometry);
    }
}

int EditorWindow::resizeRequests() const { return impl_->resizeRequests; }

bool EditorWindow::capture(std::vector<uint32_t>* pixels, int* width, int* height) const {
    pixels->clear();
    parentSize(width, height);
    if (*width <= 0 || *height <= 0) return false;
    xcb_connection_t* c = impl_->connection;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, impl_->window, 0, 0, uint16_t(*width), uint16_t(*height), ~0u),
        nullptr);
    const bool usable = image != nullptr && xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                        xcb_get_image_data_length(image) == *width * *height * 4;
    if (usable) {
        const uint8_t* data = xcb_get_image_data(image);
        pixels->resize(size_t(*width) * size_t(*height));
        for (size_t i = 0; i < pixels->size(); ++i)
            (*pixels)[i] = uint32_t(data[4 * i + 2]) << 16 | uint32_t(data[4 * i + 1]) << 8 | data[4 * i];
    }
    free(image);
    return usable;
}

void EditorWindow::moveTo(int x, int y) {
    const uint32_t values[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(impl_->connection, impl_->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(impl_->connection);
}

ViewRect EditorWindow::resizeTo(int width, int height) {
    ViewRect wanted(0, 0, width, height);
    impl_->view->checkSizeConstraint(&wanted);
    impl_->setWindowSize(wanted.getWidth(), wanted.getHeight());
    impl_->view->onSize(&wanted);
    return wanted;
}

bool EditorWindow::setContentScale(float factor) {
    void* object = nullptr;
    if (impl_->view->queryInterface(IPlugViewContentScaleSupport::iid, &object) != kResultOk || !object)
        return false;
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(object);
    const bool ok = scale->setContentScaleFactor(factor) == kResultOk;
    scale->release();
    return ok;
}

}  // namespace vsthost
