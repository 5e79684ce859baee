/*
 * A Qt window that shows the desk by polling its `state` over a socket. It keeps an off-screen
 * `picture_` and repaints only the regions where windows, displays, applications or the pointer
 * changed. Window images are fetched separately and cached by window number and revision. Mouse
 * and key input go back to the desk as ops, with the modifier flags sent first whenever they
 * change. Call `startRefreshing` after construction. A lost connection seen while sending input is
 * kept in `lost_` and raised by the next `refresh`, which stops the timer and calls `onLost_`
 * once.
 */
#include "desk/DeskView.h"

#include "desk/Snapshot.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/cg/Event.h"
#include "platform/desk/Exchange.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace corvane::desk {

using namespace platform::desk;
namespace cg = platform::cg;

namespace {

// Room around a window for its shadow, and the pointer's arrow from its tip, in desk points.
constexpr double shadowMargin = 6;
// The pointer arrow's box around its tip, in desk points. Both the old and the new box are
// repainted when the pointer moves.
const QRectF arrowAround(-2, -2, 16, 21);
// The fastest and slowest rates the view asks the desk at, whatever the display says.
constexpr double fastestRate = 240;
// Display rates in hertz. For example, a 60 Hz screen gives a timer interval of round(1000 / 60) =
// 17 ms, and a 500 Hz screen is capped at 240 Hz, giving 4 ms.
constexpr double slowestRate = 10;

QRectF rectOf(const Json& j) {
    const auto r = rectFromJson(j);
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// The state's windows by number, with their place among the windows of both states.
std::map<std::uint64_t, std::pair<std::size_t, const Json*>>
windowsOf(const Json& state, const std::set<std::uint64_t>& shared) {
    // Only windows present in both states get a running place. Every other window gets 0, and its
    // place is never compared. For example, before = 1, 2, 3 and after = 2, 3, 4 give places 2→0
    // and 3→1 in both states, so only a swap of 2 and 3 would differ.
    std::map<std::uint64_t, std::pair<std::size_t, const Json*>> out;
    std::size_t place = 0;
    for (const auto& w : member(state, "windows")) {
        const auto number = uintAt(w, "number");
        out[number] = {shared.count(number) ? place++ : 0, &w};
    }
    return out;
}

corvane::Point pointOf(QPointF at) {
    return {at.x(), at.y()};
}

std::set<std::uint64_t> numbersOf(const Json& state) {
    std::set<std::uint64_t> out;
    for (const auto& w : member(state, "windows")) {
        out.insert(uintAt(w, "number"));
    }
    return out;
}

} // namespace

DeskView::DeskView(const std::string& socketPath, double scale)
    : socket_(LineSocket::connect(socketPath)), scale_(scale) {
    // Sets the socket's spin before waiting to `requestSpin`.
    socket_->spinBeforeWaiting(requestSpin);
    setTitle(QString::fromStdString("Corvane desk — " + socketPath));
    // Any exception from a refresh stops the timer before `onLost_` is called, so the loss is
    // reported only once.
    connect(&timer_, &QTimer::timeout, this, [this] {
        try {
            refresh();
        } catch (const std::exception& e) {
            timer_.stop();
            if (onLost_) {
                onLost_(e.what());
            }
        }
    });
}

// A missing answer means the connection is gone and raises a SocketError with the reason. An
// answer without `ok: true` raises a WireError naming the op and the desk's error, or `?` when
// none was given.
Json DeskView::ask(const Json& request, std::vector<std::uint8_t>* bytes) {
    std::string why;
    const auto answer = exchangeOn(*socket_, request, {}, bytes, why);
    if (!answer) {
        throw SocketError("the desk has gone: " + why);
    }
    if (!answer->value("ok", false)) {
        throw WireError("the desk refused " + request.value("op", std::string()) + ": " +
                        answer->value("error", std::string("?")));
    }
    return *answer;
}

// Used from input handlers, where nothing may throw. A refusal is dropped, and a lost socket is
// recorded for `refresh` to raise.
void DeskView::send(const Json& request) {
    try {
        ask(request);
    } catch (const WireError&) {
        // A refused input (a point outside every display) changes nothing.
    } catch (const SocketError& e) {
        lost_ = e.what();
    }
}

// Returns whether anything was repainted. A new picture is made on the first call or when the
// desk's bounds change, and then the whole picture is repainted. Otherwise the old and new states
// are compared, which must happen before `state_` is replaced.
bool DeskView::refresh() {
    if (lost_) {
        throw SocketError(*lost_);
    }
    Json state = member(ask(Json{{"op", "state"}}), "state");
    const QRectF bounds = snapshotBounds(state);
    QRegion changed;
    if (picture_.isNull() || bounds != bounds_) {
        bounds_ = bounds;
        picture_ = QImage(snapshotSize(bounds, scale_), QImage::Format_ARGB32_Premultiplied);
        resize(picture_.size());
        changed = QRegion(picture_.rect());
    } else {
        changed = changedRegion(state_, state);
    }
    state_ = std::move(state);
    // The images of windows that have gone are forgotten with them.
    const auto shown = numbersOf(state_);
    // Drops cached images of windows that no longer appear, so a reused window number cannot show
    // a stale image.
    std::erase_if(images_, [&](const auto& kept) { return !shown.count(kept.first); });
    if (changed.isEmpty()) {
        return false;
    }
    {
        QPainter painter(&picture_);
        // The clip keeps `paintSnapshot` from touching pixels outside the changed region, which
        // still hold the previous frame.
        painter.setClipRegion(changed);
        paintSnapshot(painter, state_, scale_, [this](const Json& w) { return imageOf(w); });
    }
    update(changed);
    return true;
}

void DeskView::startRefreshing(std::function<void(const std::string&)> onLost) {
    onLost_ = std::move(onLost);
    // With no screen, 60 Hz is assumed.
    const double rate = screen() ? screen()->refreshRate() : 60;
    timer_.start(int(std::lround(1000 / std::clamp(rate, slowestRate, fastestRate))));
}

// An image is fetched only when the window's `revision` differs from the cached one. A missing
// revision counts as 0. A null image clears the cache entry. A byte count that does not match
// width × height × 4 (for example 100 × 50 needs 20000 bytes) returns nothing and caches nothing.
std::optional<QImage> DeskView::imageOf(const Json& w) {
    const auto entry = w.find("image");
    if (entry == w.end()) {
        return std::nullopt;
    }
    const auto number = uintAt(w, "number");
    const auto revision = entry->value("revision", std::uint64_t{0});
    if (auto cached = images_.find(number); cached != images_.end() && cached->second.first == revision) {
        return cached->second.second;
    }
    std::vector<std::uint8_t> bytes;
    const Json answer = ask(Json{{"op", "cgWindowImage"}, {"window", number}}, &bytes);
    const Json& image = member(answer, "image");
    if (image.is_null()) {
        images_.erase(number);
        return std::nullopt;
    }
    const auto width = static_cast<int>(uintAt(image, "width"));
    const auto height = static_cast<int>(uintAt(image, "height"));
    if (width <= 0 || height <= 0 || bytes.size() != std::size_t(width) * std::size_t(height) * 4) {
        return std::nullopt;
    }
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    // Copies row by row through `scanLine`, so the bytes follow the QImage's own row layout rather
    // than assuming it is one contiguous block.
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.scanLine(y), bytes.data() + std::size_t(y) * width * 4, std::size_t(width) * 4);
    }
    images_[number] = {revision, pixels};
    return pixels;
}

QRect DeskView::pixelsOf(const QRectF& deskRect) const {
    const QRectF r = deskRect.translated(-bounds_.topLeft());
    // Maps a desk rectangle into picture pixels and grows it by 2 pixels on each side for
    // rounding. For example, with bounds starting at (-100, 0) and scale 2, the desk rect (0, 0,
    // 10, 10) becomes (200, 0, 20, 20) and then (198, -2, 24, 24).
    return QRectF(r.topLeft() * scale_, r.size() * scale_).toAlignedRect().adjusted(-2, -2, 2, 2);
}

QRegion DeskView::changedRegion(const Json& before, const Json& after) const {
    const QRegion everything(picture_.rect());
    // Any change to the displays or applications repaints everything. Only window and pointer
    // changes are narrowed to regions.
    if (member(before, "displays") != member(after, "displays") ||
        member(before, "applications") != member(after, "applications")) {
        return everything;
    }
    QRegion changed;
    std::set<std::uint64_t> shared;
    const auto old = numbersOf(before);
    for (const auto n : numbersOf(after)) {
        if (old.count(n)) {
            shared.insert(n);
        }
    }
    const auto was = windowsOf(before, shared);
    const auto now = windowsOf(after, shared);
    const auto area = [this](const Json& w) {
        return pixelsOf(
            rectOf(member(w, "frame")).adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin));
    };
    // A new window repaints its area. A changed or reordered window repaints both its old and new
    // areas, each widened by the shadow margin.
    for (const auto& [number, entry] : now) {
        const auto previous = was.find(number);
        if (previous == was.end()) {
            changed += area(*entry.second);
        } else if (*previous->second.second != *entry.second || previous->second.first != entry.first) {
            // Changed, or moved in front of or behind another window.
            changed += area(*entry.second);
            changed += area(*previous->second.second);
        }
    }
    // A window that is gone repaints the area where it was.
    for (const auto& [number, entry] : was) {
        if (!now.count(number)) {
            changed += area(*entry.second);
        }
    }
    const Json& pointerBefore = member(before, "pointer");
    const Json& pointerAfter = member(after, "pointer");
    if (pointerBefore != pointerAfter) {
        for (const Json* p : {&pointerBefore, &pointerAfter}) {
            const auto at = pointFromJson(*p);
            changed += pixelsOf(arrowAround.translated(at.x, at.y));
        }
    }
    // Clipped to the picture, since areas near its edge can reach past it.
    return changed & everything;
}

void DeskView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& r : event->region()) {
        // Copies only the exposed parts of the already painted picture. No painting from state
        // happens here.
        painter.drawImage(r, picture_, r);
    }
}

QPointF DeskView::deskPoint(QPointF at) const {
    // Turns a view position back into desk points, the inverse of `pixelsOf` without its margin.
    return bounds_.topLeft() + at / scale_;
}

// Converts Qt modifiers into desk flags and sends them only when they differ from the last flags
// sent. Each input handler calls this first, so the desk has the right flags before the event
// arrives.
void DeskView::sendFlags(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    flags |= modifiers & Qt::ShiftModifier ? cg::flagShift : 0;
    flags |= modifiers & Qt::ControlModifier ? cg::flagControl : 0;
    flags |= modifiers & Qt::AltModifier ? cg::flagOption : 0;
    flags |= modifiers & Qt::MetaModifier ? cg::flagCommand : 0;
    if (flagsSent_ != flags) {
        flagsSent_ = flags;
        send(Json{{"op", "flags"}, {"flags", flags}});
    }
}

// Only the left button is forwarded. `leftDown_` turns later moves into drags.
void DeskView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    sendFlags(event->modifiers());
    leftDown_ = true;
    send(Json{{"op", "mouseDown"}, {"point", toJson(pointOf(deskPoint(event->position())))}});
}

void DeskView::mouseMoveEvent(QMouseEvent* event) {
    sendFlags(event->modifiers());
    send(Json{{"op", leftDown_ ? "mouseDrag" : "mouseMove"},
              {"point", toJson(pointOf(deskPoint(event->position())))}});
}

void DeskView::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a forwarded left press is ignored, so the desk never sees an unpaired
    // `mouseUp`.
    if (event->button() != Qt::LeftButton || !leftDown_) {
        return;
    }
    leftDown_ = false;
    send(Json{{"op", "mouseUp"}, {"point", toJson(pointOf(deskPoint(event->position())))}});
}

void DeskView::keyPressEvent(QKeyEvent* event) {
    sendFlags(event->modifiers());
    const auto code = platform::appkit::keyCodeOf(event->key());
    // Keys that `keyCodeOf` cannot map (a negative code) are not sent.
    if (code >= 0) {
        send(Json{{"op", "key"}, {"code", code}, {"up", false}, {"autorepeat", event->isAutoRepeat()}});
    }
}

void DeskView::keyReleaseEvent(QKeyEvent* event) {
    sendFlags(event->modifiers());
    const auto code = platform::appkit::keyCodeOf(event->key());
    // Autorepeated releases are not sent, so each held key sends exactly one release.
    if (code >= 0 && !event->isAutoRepeat()) {
        send(Json{{"op", "key"}, {"code", code}, {"down", false}});
    }
}

} // namespace corvane::desk
