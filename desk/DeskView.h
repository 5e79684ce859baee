#pragma once

#include "platform/desk/Socket.h"
#include "platform/desk/Wire.h"

#include <QImage>
#include <QRasterWindow>
#include <QRegion>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// A live picture of a running desk in a window of its own: its displays with their menu bars, every
// application's windows, the images of clients' own windows, the pointer, painted as `ctl snapshot` paints
// them. It asks the desk what changed at most at the display's rate and redraws only the parts that
// changed. The mouse and the keyboard in it reach the desk as ctl's pointer and key commands do, at the desk
// points under the pointer.
namespace corvane::desk {

class DeskView : public QRasterWindow {
public:
    // Connects to the desk at `socketPath` (SocketError when none answers); `scale` pixels per desk point.
    DeskView(const std::string& socketPath, double scale);

    // Asks the desk for what it shows now and redraws what changed; whether anything did. SocketError once
    // the desk has gone.
    bool refresh();
    // Starts refreshing at the display's rate; `onLost` is called once the desk has gone.
    void startRefreshing(std::function<void(const std::string& why)> onLost);
    // What the window shows, in its pixels.
    const QImage& picture() const { return picture_; }
    // The desk point under a point of the window.
    QPointF deskPoint(QPointF at) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // One request; its answer. SocketError when the desk has gone, WireError when it refuses.
    platform::desk::Json ask(const platform::desk::Json& request, std::vector<std::uint8_t>* bytes = nullptr);
    // Input to the desk; a refusal or a lost desk is reported on the next refresh.
    void send(const platform::desk::Json& request);
    void sendFlags(Qt::KeyboardModifiers modifiers);
    // An own window's image, fetched again only when the desk numbered it anew.
    std::optional<QImage> imageOf(const platform::desk::Json& window);
    // The pixels in which two states' pictures can differ.
    QRegion changedRegion(const platform::desk::Json& before, const platform::desk::Json& after) const;
    QRect pixelsOf(const QRectF& deskRect) const;

    std::unique_ptr<platform::desk::LineSocket> socket_;
    double scale_;
    platform::desk::Json state_;
    QRectF bounds_;
    QImage picture_;
    std::map<std::uint64_t, std::pair<std::uint64_t, QImage>> images_;
    QTimer timer_;
    bool leftDown_ = false;
    std::optional<std::uint64_t> flagsSent_;
    std::optional<std::string> lost_;
    std::function<void(const std::string&)> onLost_;
};

} // namespace corvane::desk
