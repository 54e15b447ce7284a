/*
 * Decides from the X server's own window tree whether the windows above ours leave any of it
 * visible. A private connection listens for structure events on the root; drain() throws their
 * contents away and restarts a timer, and when that runs out check() queries everything afresh.
 * check() finds our top-level window, collects the opaque rectangles stacked above it and
 * subtracts them from ours. A query that fails along the way counts as not covered, and changed()
 * is emitted only when the answer flips.
 */
#include "shell/x11/window_cover.hpp"

#include <xcb/shape.h>
#include <QRegion>
#include <QWindow>

#include "shell/platform_choice.hpp"
#include "shell/x11/x11_connection.hpp"
#include "shell/x11/xcb_reply.hpp"

namespace kivoro::shell {

namespace {

// Structure changes come in bursts (a window manager maps a frame, moves and raises it): one
// check after the burst.
constexpr int kSettleMs = 150;

xcb_connection_t* x(void* connection) {
    return static_cast<xcb_connection_t*>(connection);
}

// The child of the root that holds `window`: a window manager's frame, or the window itself.
xcb_window_t top_level(xcb_connection_t* c, xcb_window_t window, xcb_window_t root) {
    // Every step up is a round trip, and the tree can change between two of them, so the walk is
    // bounded. Running out of steps gives XCB_NONE, which check() takes as not covered.
    for (int depth = 0; depth < 32; ++depth) {
        auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return XCB_NONE;
        if (tree->parent == root || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

// A child of the root in screen pixels, its border included; empty when unknown.
QRect outer_rect(xcb_connection_t* c, xcb_window_t window, uint8_t* depth = nullptr) {
    auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) return {};
    if (depth != nullptr) *depth = geometry->depth;
    // X reports width and height without the border, while x and y are already the border's outer
    // corner. A window 100 wide with a border of 2 therefore spans 104 pixels from x.
    const int border = 2 * geometry->border_width;
    return {geometry->x, geometry->y, geometry->width + border, geometry->height + border};
}

// A window over ours that hides what lies below it in its whole rectangle, or an empty rect.
QRect opaque_area(xcb_connection_t* c, xcb_window_t window, bool shape) {
    auto attributes =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // Viewable also requires every ancestor to be mapped. An input-only window draws nothing, so
    // it cannot hide ours.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        return {};
    }
    uint8_t depth = 0;
    const QRect rect = outer_rect(c, window, &depth);
    // An empty rectangle also stands for failed geometry. Depth 32 is the visual with an alpha
    // channel, whose pixels may let ours show through.
    if (rect.isEmpty() || depth == 32) return {};
    if (shape) {
        auto extents =
            owned(xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr));
        // A shaped outline may leave holes inside the rectangle, so the window is dropped rather
        // than measured.
        if (!extents || extents->bounding_shaped != 0) return {};
        auto input = owned(xcb_shape_get_rectangles_reply(
            c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT), nullptr));
        // No input rectangles means that clicks pass through, as with an overlay that spans the
        // screen without hiding it.
        if (!input || xcb_shape_get_rectangles_rectangles_length(input.get()) == 0) return {};
    }
    return rect;
}

}  // namespace

bool covered_whole(const QRect& ours, const std::vector<QRect>& above) {
    // Without this, an empty rectangle would leave an empty region and count as covered.
    if (ours.isEmpty()) return false;
    QRegion left(ours);
    // Several windows can cover ours together: two of 50x100 side by side hide one of 100x100,
    // though neither does alone.
    for (const QRect& rect : above) left -= QRegion(rect);
    return left.isEmpty();
}

CoverWatch::CoverWatch(QWindow* window, QObject* parent) : QObject(parent), window_(window) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &CoverWatch::check);
    // Under XWayland the Wayland compositor, not the X stacking order, decides what shows.
    if (window_ == nullptr || !on_x11() || !display_environment().wayland_display.empty()) return;
    xcb_connection_t* c = open_x11_connection();
    if (c == nullptr) return;
    connection_ = c;
    // Reports changes to the root's direct children. The mask belongs to this connection alone, so
    // it does not replace what other clients selected on the root.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x11_root(c), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CoverWatch::drain);
    // Windows already stacked above ours send no event, so the first check is started by hand.
    settle_.start();
}

CoverWatch::~CoverWatch() {
    if (connection_ != nullptr) xcb_disconnect(x(connection_));
}

void CoverWatch::drain() {
    xcb_connection_t* c = x(connection_);
    // The queue is emptied in one go; the events only say that something changed, and check() asks
    // for the current state.
    while (auto event = owned(xcb_poll_for_event(c))) {
    }
    if (xcb_connection_has_error(c) != 0) {
        // A broken connection can keep its socket readable, which would wake the notifier again
        // and again.
        notifier_->setEnabled(false);
        if (covered_) {
            covered_ = false;
            emit changed();
        }
        return;
    }
    // Starting a running timer restarts it, so each new event postpones the check until 150 ms
    // pass quietly.
    settle_.start();
}

void CoverWatch::check() {
    xcb_connection_t* c = x(connection_);
    if (c == nullptr || window_->winId() == 0) return;
    const xcb_window_t root = x11_root(c);
    const xcb_window_t ours = top_level(c, static_cast<xcb_window_t>(window_->winId()), root);
    auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    bool covered = false;
    if (ours != XCB_NONE && tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        const QRect own = outer_rect(c, ours);
        const bool shape = has_shape_extension(c);
        std::vector<QRect> above;
        bool past_ours = false;
        for (int i = 0; i < count; ++i) {  // bottom to top
            if (past_ours) {
                const QRect area = opaque_area(c, children[i], shape);
                if (!area.isEmpty()) above.push_back(area);
            }
            if (children[i] == ours) past_ours = true;
        }
        // If ours is missing from the root's children, nothing is known about the stacking and it
        // counts as uncovered.
        covered = past_ours && covered_whole(own, above);
    }
    if (covered == covered_) return;
    covered_ = covered;
    emit changed();
}

}  // namespace kivoro::shell
