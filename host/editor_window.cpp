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

// Structure events for the host window and substructure events from its children; the latter carry
// the editor window's CreateNotify that childMade reads. handKeysBack adds the key masks to these.
constexpr uint32_t kHostWindowEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

// The frame the view talks back to: resizing the host window, and the host's run loop.
class PlugFrame final : public HostOwned<IPlugFrame> {
public:
    // The frame is a member of Impl, so this reference stays valid for as long as the frame
    // exists.
    explicit PlugFrame(EditorWindow::Impl& owner) : owner_(owner) {}
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override;
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;

private:
    EditorWindow::Impl& owner_;
};

}  // namespace

// Owns the X connection and window and one reference to the view, all given up in the destructor;
// the counters and childCreated are filled while events are drained and by the frame.
struct EditorWindow::Impl {
    Plugin& plugin;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    IPlugView* view = nullptr;
    bool attached = false;
    PlugFrame frame{*this};
    int resizeRequests = 0;
    bool handKeysBack = false;
    int keysHandedBack = 0;
    ChildCreated childCreated;

    explicit Impl(Plugin& p) : plugin(p) {}
    // The idle callback holds a raw pointer to this Impl, so it is cleared first. removed() is
    // called only for a view that attached, and the frame is unset before the view's reference is
    // dropped; the window goes before the connection it lives on.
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
        // X refuses zero-sized windows, so zero or negative sides become 1: a request for 0 by 300
        // configures 1 by 300.
        const uint32_t values[] = {uint32_t(width > 0 ? width : 1), uint32_t(height > 0 ? height : 1)};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(connection);
    }

    // The host's own window events: the editor's window made, and keys when they are handed
    // back.
    void drainEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit of response_type marks events sent by SendEvent; masking it keeps
            // synthetic events matched by type.
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY)
                childMade(*reinterpret_cast<xcb_create_notify_event_t*>(event));
            else if (handKeysBack && (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE))
                handBack(*reinterpret_cast<xcb_key_press_event_t*>(event));
            // Each event from xcb_poll_for_event is malloc'd by xcb and freed here.
            free(event);
        }
    }

    // Reads the new child's _XEMBED_INFO at once, as an XEmbed embedder does on CreateNotify.
    void childMade(const xcb_create_notify_event_t& made) {
        // Records only the first child made in the host window; later children and windows made
        // elsewhere are ignored.
        if (made.parent != window || childCreated.window != 0) return;
        childCreated.window = made.window;
        // A synchronous round trip while the child is new: two 32-bit units from offset 0, the
        // version and flags that XEmbed puts in _XEMBED_INFO.
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, made.window, childCreated.xembedInfoAtom, XCB_GET_PROPERTY_TYPE_ANY,
                             0, 2),
            nullptr);
        if (property != nullptr) {
            childCreated.propertyType = property->type;
            childCreated.propertyFormat = property->format;
            if (property->format == 32) {
                const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property));
                // The value length is in bytes, so dividing by 4 counts 32-bit values.
                childCreated.propertyValues.assign(values, values + xcb_get_property_value_length(property) / 4);
            }
        }
        // free accepts null, so a failed reply needs no separate branch.
        free(property);
    }

    void handBack(xcb_key_press_event_t key) {
        // The editor is taken as the host window's first child; with none, the key is dropped and
        // not counted.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const xcb_window_t editor =
            tree != nullptr && xcb_query_tree_children_length(tree) > 0 ? xcb_query_tree_children(tree)[0] : 0;
        free(tree);
        if (editor == 0) return;
        const bool press = (key.response_type & 0x7F) == XCB_KEY_PRESS;
        // Clears the SendEvent bit the incoming event may carry, keeping only the press or release
        // type.
        key.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        // The event now names the editor as its window and no child, as if it had been delivered
        // there.
        key.event = editor;
        key.child = XCB_WINDOW_NONE;
        // No propagation; the mask matches the event kind, so clients that selected key press or
        // release on the editor window receive it.
        xcb_send_event(connection, 0, editor, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
        xcb_flush(connection);
        // Counts only keys actually sent on, not those dropped for lack of an editor window.
        ++keysHandedBack;
    }
};

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    // Refuses requests from any view but the one this frame was set on.
    if (view == nullptr || newSize == nullptr || view != owner_.view) return kInvalidArgument;
    ++owner_.resizeRequests;
    // The window is resized first; onSize follows only when the view's reported size differs from
    // the request, so a view that already took the new size is not told twice.
    owner_.setWindowSize(newSize->getWidth(), newSize->getHeight());
    ViewRect current;
    view->getSize(&current);
    if (current.getWidth() != newSize->getWidth() || current.getHeight() != newSize->getHeight())
        view->onSize(newSize);
    return kResultOk;
}

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj) {
    // Asking the frame for IRunLoop yields the host context's run loop, the same loop the host
    // itself runs.
    if (obj && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid.toTUID()))
        return owner_.plugin.host().runLoop().queryInterface(iid, obj);
    return HostOwned<IPlugFrame>::queryInterface(iid, obj);
}

EditorWindow::EditorWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EditorWindow::~EditorWindow() = default;

// Every failure returns null with a message; the Impl built so far is destroyed on return, which
// disconnects and releases whatever was already set up.
std::unique_ptr<EditorWindow> EditorWindow::open(Plugin& plugin, std::string* error) {
    auto fail = [&](const char* message) {
        if (error) *error = message;
        return nullptr;
    };
    if (!plugin.controller()) return fail("the plug-in has no controller");
    if (std::getenv("DISPLAY") == nullptr) return fail("no X display ($DISPLAY is not set)");
    auto impl = std::make_unique<Impl>(plugin);
    int screenNumber = 0;
    // With null, xcb reads $DISPLAY and writes the screen number it names; xcb_connect hands back
    // a connection object even on failure, hence the error check and the disconnect in the
    // destructor.
    impl->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(impl->connection)) return fail("cannot connect to the X display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(impl->connection));
    // Walks to the chosen screen; a number past the last screen leaves rem at 0.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return fail("the X display has no such screen");
    const xcb_screen_t* screen = screens.data;

    impl->view = plugin.controller()->createView(Vst::ViewType::kEditor);
    if (!impl->view) return fail("the controller makes no editor view");
    if (impl->view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return fail("the view does not support X11 embedding");
    // The frame is set before the size is read and before attaching, so resize requests made while
    // attaching reach this window.
    impl->view->setFrame(&impl->frame);
    ViewRect size;
    impl->view->getSize(&size);

    const char xembedInfo[] = "_XEMBED_INFO";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        impl->connection, xcb_intern_atom(impl->connection, 0, uint16_t(sizeof xembedInfo - 1), xembedInfo), nullptr);
    // If interning fails, XCB_ATOM_NONE is kept and used as the property to read.
    impl->childCreated.xembedInfoAtom = atom != nullptr ? atom->atom : uint32_t(XCB_ATOM_NONE);
    free(atom);

    impl->window = xcb_generate_id(impl->connection);
    // Substructure events from the start, so that the editor's window is seen made.
    const uint32_t values[] = {screen->black_pixel, kHostWindowEvents};
    // Values are listed in mask-bit order, background pixel before event mask, as xcb requires;
    // the window starts at the view's reported size.
    xcb_create_window(impl->connection, XCB_COPY_FROM_PARENT, impl->window, screen->root, 0, 0,
                      uint16_t(size.getWidth() > 0 ? size.getWidth() : 1),
                      uint16_t(size.getHeight() > 0 ? size.getHeight() : 1), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // Mapped and flushed before attaching, so the window exists on the server when the view builds
    // its own child in it.
    xcb_map_window(impl->connection, impl->window);
    xcb_flush(impl->connection);

    if (impl->view->attached(reinterpret_cast<void*>(uintptr_t(impl->window)), kPlatformTypeX11EmbedWindowID) !=
        kResultOk)
        return fail("the view refused to attach");
    // Set only after a successful attach, so the destructor calls removed() only for a view that
    // was attached.
    impl->attached = true;
    Impl* raw = impl.get();
    // Events are drained once per run loop step; the destructor clears this callback before the
    // Impl it points to is freed.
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

// Both sizes start at 0, so a failed geometry query reports 0 by 0, which captureValues refuses.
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

const EditorWindow::ChildCreated& EditorWindow::childCreated() const { return impl_->childCreated; }

bool EditorWindow::capture(std::vector<uint32_t>* pixels, int* width, int* height) const {
    PixelLayout layout;
    if (!captureValues(pixels, width, height, &layout) ||
        !(layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00 && layout.blueMask == 0xFF)) {
        pixels->clear();
        return false;
    }
    // The top byte is cleared whatever the server keeps there, leaving 0x00RRGGBB.
    for (uint32_t& p : *pixels) p &= 0xFFFFFFu;
    return true;
}

namespace {

// The visual's type and the pixmap format of its depth, from the server's set-up.
bool findLayout(const xcb_setup_t* setup, xcb_visualid_t visual, uint8_t depth, EditorWindow::PixelLayout* layout,
                const xcb_format_t** format) {
    *format = nullptr;
    // If several formats share the depth, the last one listed is kept.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) *format = f.data;
    // Searches every screen's depths for the image's visual; the first true-colour match sets the
    // layout, and the result is false when no pixmap format exists for the depth.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto d = xcb_screen_allowed_depths_iterator(screens.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                    *layout = {depth, v.data->red_mask, v.data->green_mask, v.data->blue_mask};
                    return *format != nullptr;
                }
    return false;
}

}  // namespace

bool EditorWindow::captureValues(std::vector<uint32_t>* values, int* width, int* height, PixelLayout* layout) const {
    values->clear();
    parentSize(width, height);
    if (*width <= 0 || *height <= 0) return false;
    xcb_connection_t* c = impl_->connection;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Z pixmap returns whole pixel values packed per row; a plane mask of all ones asks for every
    // plane.
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, impl_->window, 0, 0, uint16_t(*width), uint16_t(*height), ~0u),
        nullptr);
    const xcb_format_t* format = nullptr;
    // Only whole-byte pixels of at most 32 bits fit the byte-wise decoding into a uint32.
    bool usable = image != nullptr && findLayout(setup, image->visual, image->depth, layout, &format) &&
                  format->bits_per_pixel % 8 == 0 && format->bits_per_pixel <= 32;
    if (usable) {
        const int bytesPerPixel = format->bits_per_pixel / 8;
        const int padBits = format->scanline_pad;
        // Rows are padded to the scanline pad: width 3 at 24 bits per pixel with pad 32 gives 72
        // bits, rounded up to 96, so 12 bytes per row.
        const size_t rowBytes = (size_t(*width) * format->bits_per_pixel + padBits - 1) / padBits * padBits / 8;
        // A reply shorter than all padded rows is refused, so the loop never reads past the image
        // data.
        usable = size_t(xcb_get_image_data_length(image)) >= rowBytes * size_t(*height);
        const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        const uint8_t* data = xcb_get_image_data(image);
        for (int y = 0; usable && y < *height; ++y)
            for (int x = 0; x < *width; ++x) {
                const uint8_t* p = data + rowBytes * size_t(y) + size_t(x) * size_t(bytesPerPixel);
                uint32_t v = 0;
                for (int b = 0; b < bytesPerPixel; ++b)
                    v |= uint32_t(p[b]) << (8 * (msbFirst ? bytesPerPixel - 1 - b : b));
                values->push_back(v);
            }
    }
    free(image);
    // Any failure leaves no partial pixels behind.
    if (!usable) values->clear();
    return usable;
}

void EditorWindow::moveTo(int x, int y) {
    const uint32_t values[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(impl_->connection, impl_->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(impl_->connection);
}

ViewRect EditorWindow::resizeTo(int width, int height) {
    ViewRect wanted(0, 0, width, height);
    // The view may shrink or grow the request here; the window and onSize then use that
    // constrained size, which is also what is returned.
    impl_->view->checkSizeConstraint(&wanted);
    impl_->setWindowSize(wanted.getWidth(), wanted.getHeight());
    impl_->view->onSize(&wanted);
    return wanted;
}

void EditorWindow::handKeysBack() {
    // The flag is set before the mask is widened, so every key drained afterwards is handed back.
    impl_->handKeysBack = true;
    const uint32_t events = kHostWindowEvents | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    // Checked, so that the server has taken the new mask before any key is typed: keys the
    // editor passes up before then would find no one listening and be lost.
    free(xcb_request_check(impl_->connection, xcb_change_window_attributes_checked(
                                                  impl_->connection, impl_->window, XCB_CW_EVENT_MASK, &events)));
}

int EditorWindow::keysHandedBack() const { return impl_->keysHandedBack; }

bool EditorWindow::setContentScale(float factor) {
    void* object = nullptr;
    // A successful queryInterface adds a reference, which is released after the single call.
    if (impl_->view->queryInterface(IPlugViewContentScaleSupport::iid, &object) != kResultOk || !object)
        return false;
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(object);
    const bool ok = scale->setContentScaleFactor(factor) == kResultOk;
    scale->release();
    return ok;
}

}  // namespace vsthost
