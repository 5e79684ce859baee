// The live viewer on Qt's offscreen platform: its pixels are ctl snapshot's for the same desk, before and
// after the desk changes, and the mouse and keyboard in it reach the desk.
#include "DeskFixture.h"

#include "desk/Ctl.h"
#include "desk/DeskView.h"
#include "desk/View.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/Window.h"
#include "platform/cg/Event.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <mutex>

namespace corvane::test {
namespace {

namespace appkit = platform::appkit;
namespace cg = platform::cg;

class DeskViewTest : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        appkit::ensureApplication();
    }

    // ctl's picture of the desk at the scale.
    QImage snapshot(double scale) {
        const std::string file = folder + "/desk.png";
        EXPECT_EQ(ctl({"snapshot", file, "--scale", std::to_string(scale)}), desk::ctlOk);
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Sends a mouse event at a point of the viewer window, as the window system would.
    static void mouse(desk::DeskView& view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
};

// A view filled with one colour.
class Swatch : public QWidget {
public:
    explicit Swatch(QColor colour) : colour_(colour) {}
    void setColour(QColor colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

TEST_F(DeskViewTest, TheViewerShowsWhatCtlSnapshotShowsAndRedrawsOnlyWhenTheDeskChanges) {
    auto client = connectClient();
    platform::install(platform::Backend::allFrom(client, platform::schedulerPtr()));
    Swatch green(QColor(0, 160, 60));
    appkit::Panel panel(appkit::Rect{0, 0, 120, 30});
    panel.setContentView(&green);
    panel.setServerFrame({400, 200, 120, 30});
    panel.orderFrontRegardless();
    appkit::displayIfNeeded();
    ASSERT_TRUE(desk->windowImage(panel.windowNumber()));

    for (const double scale : {1.0, 0.5}) {
        desk::DeskView view(socketPath, scale);
        EXPECT_TRUE(view.refresh());
        EXPECT_EQ(view.picture(), snapshot(scale)) << scale;
        EXPECT_FALSE(view.refresh()) << "nothing changed";

        // A window moves, the pointer moves and the client draws anew: the changed parts are redrawn.
        ASSERT_EQ(ctl({"move", "102", "260", "330"}), desk::ctlOk);
        ASSERT_EQ(ctl({"mouse-move", "900", "700"}), desk::ctlOk);
        green.setColour(QColor(scale * 200, 40, 200));
        panel.setServerFrame({420, 210, 120, 30});
        appkit::displayIfNeeded();
        EXPECT_TRUE(view.refresh());
        EXPECT_EQ(view.picture(), snapshot(scale)) << scale;
    }
}

TEST_F(DeskViewTest, APressOnATitleBarAndADragInTheViewerMoveThatWindow) {
    desk::DeskView view(socketPath, 0.5);
    view.refresh();
    // Window 101 is at 100, 100; its title bar is the top 28 points. Desk points are halved in the view.
    const corvane::Rect before = desk->window(101).frame;
    mouse(view, QEvent::MouseButtonPress, {150, 57}, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, {175, 77}, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, {200, 97}, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, {200, 97}, Qt::NoButton);
    const corvane::Rect after = desk->window(101).frame;
    EXPECT_EQ(after.origin.x, before.origin.x + 100);
    EXPECT_EQ(after.origin.y, before.origin.y + 80);
    EXPECT_EQ(view.deskPoint({200, 97}), QPointF(400, 194));
    EXPECT_TRUE(view.refresh());
    EXPECT_EQ(view.picture(), snapshot(0.5));
}

TEST_F(DeskViewTest, KeysAndModifiersInTheViewerReachTheDesk) {
    desk::DeskView view(socketPath, 1.0);
    std::vector<std::pair<std::int64_t, cg::EventFlags>> keys;
    std::mutex lock;
    const auto token = desk->wsAddGlobalMonitor(cg::maskBit(cg::keyDown), [&](const cg::Event& event) {
        std::lock_guard held(lock);
        keys.emplace_back(event.integerField(cg::fieldKeyboardKeycode), event.flags);
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A");
    QCoreApplication::sendEvent(&view, &release);
    EXPECT_TRUE(pumpUntil([&] {
        std::lock_guard held(lock);
        return !keys.empty();
    }));
    desk->wsRemoveMonitor(token);
    std::lock_guard held(lock);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, appkit::keyCodeOf(Qt::Key_A));
    EXPECT_TRUE(keys[0].second & cg::flagShift);
}

TEST(ViewCommandLine, TakesASocketAndAScale) {
    const auto options = desk::parseView({"--socket", "/tmp/x.sock", "--scale", "0.5"});
    EXPECT_EQ(options.socket, "/tmp/x.sock");
    EXPECT_EQ(options.scale, 0.5);
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"--scale", "0"}, {"--scale", "5"}, {"--scale"}, {"--zoom", "2"}}) {
        EXPECT_THROW(desk::parseView(wrong), desk::UsageError) << wrong.front();
    }
}

} // namespace
} // namespace corvane::test
