// The user's mouse and keyboard through `corvane-desk ctl`, as a client process of the desk sees them: a
// paced drag in its event tap, clicks of every button and the wheel on its widgets, and the record of where
// each key went.
#include "DeskFixture.h"

#include "desk/Ctl.h"

#include "platform/appkit/Window.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <atomic>
#include <mutex>

namespace corvane::test {
namespace {

namespace appkit = platform::appkit;
namespace cg = platform::cg;
namespace dispatch = platform::dispatch;
using platform::desk::Json;
using namespace std::chrono_literals;

// A view that writes down its presses, double clicks and context-menu requests.
class ClickView : public QWidget {
public:
    ClickView() {
        setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(this, &QWidget::customContextMenuRequested,
                         [this](const QPoint& at) { menuRequests.push_back(at); });
    }
    std::vector<Qt::MouseButton> presses;
    int doubleClicks = 0;
    std::vector<QPoint> menuRequests;

protected:
    void mousePressEvent(QMouseEvent* e) override { presses.push_back(e->button()); }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
};

// This process as a client of the desk with its own windows, and an event tap of the client served on a
// thread of its own.
class DeskControlInputTest : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        client = installClient();
    }
    void TearDown() override {
        if (tapThread) {
            tapThread->runLoop()->stop();
            tapThread->join();
        }
        DeskFixture::TearDown();
    }

    std::shared_ptr<cg::EventTap> tap(cg::TapOptions options, cg::EventMask mask, cg::TapCallback callback) {
        auto made = client->cgCreateEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert, options,
                                             mask, std::move(callback));
        if (!tapThread) {
            tapThread = dispatch::Thread::start("test.tap", dispatch::QoS::userInteractive,
                                                [] { dispatch::RunLoop::current()->run(); });
        }
        made->runLoopSource()->addTo(tapThread->runLoop());
        return made;
    }

    std::shared_ptr<platform::desk::DeskClient> client;
    std::shared_ptr<dispatch::Thread> tapThread;
};

TEST_F(DeskControlInputTest, ASlowDragOfAWindowOverAnotherReachesAListeningTapAtItsPace) {
    std::mutex lock;
    std::vector<cg::Event> seen;
    auto listening =
        tap(cg::TapOptions::listenOnly,
            cg::maskBit(cg::leftMouseDown) | cg::maskBit(cg::leftMouseDragged) | cg::maskBit(cg::leftMouseUp),
            [&](cg::EventType, const cg::Event& e) -> std::optional<cg::Event> {
                std::lock_guard held(lock);
                seen.push_back(e);
                return e;
            });
    ASSERT_TRUE(listening);

    // Browser's window by its title bar, 400 points left and 100 up: over both of Notes' windows.
    ASSERT_EQ(ctl({"drag", "900", "310", "500", "210", "--steps", "10", "--duration", "300"}), desk::ctlOk);

    EXPECT_EQ(desk->window(201).frame, Rect(300, 200, 600, 500));
    EXPECT_EQ(desk->windowOrder().front(), 201u);
    std::lock_guard held(lock);
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.front().type, cg::leftMouseDown);
    EXPECT_EQ(seen.back().type, cg::leftMouseUp);
    // Step i comes no sooner than i tenths of the 300 ms after the press, and the drag takes about that.
    const auto sincePress = [&](std::size_t i) {
        return std::chrono::nanoseconds(seen[i].timestamp - seen.front().timestamp);
    };
    for (std::size_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(seen[i].type, cg::leftMouseDragged);
        EXPECT_GE(sincePress(i), 30ms * i - 1ms) << "step " << i;
    }
    EXPECT_LT(sincePress(10), 1500ms);
    EXPECT_EQ(seen[10].location, Point(500, 210));
}

TEST_F(DeskControlInputTest, RightMiddleAndDoubleClicksReachTheClientsWidget) {
    ClickView view;
    appkit::Panel panel(appkit::Rect{0, 0, 200, 30});
    panel.setContentView(&view);
    panel.setServerFrame({300, 60, 200, 30});
    panel.orderFrontRegardless();

    ASSERT_EQ(ctl({"right-click", "350.5", "75"}), desk::ctlOk);
    ASSERT_TRUE(pumpUntil([&] { return !view.menuRequests.empty(); }));
    EXPECT_EQ(view.menuRequests, std::vector<QPoint>{QPoint(50, 15)});

    ASSERT_EQ(ctl({"middle-click", "320", "70"}), desk::ctlOk);
    ASSERT_EQ(ctl({"click", "320", "70", "--count", "2"}), desk::ctlOk);
    ASSERT_TRUE(pumpUntil([&] { return view.doubleClicks == 1; }));
    EXPECT_EQ(view.presses, (std::vector<Qt::MouseButton>{Qt::RightButton, Qt::MiddleButton, Qt::LeftButton,
                                                          Qt::LeftButton}));
    EXPECT_EQ(desk->cgPressedMouseButtons(), 0u);
}

TEST_F(DeskControlInputTest, TheWheelScrollsAClientsView) {
    QScrollArea area;
    auto* page = new QWidget;
    page->setFixedSize(60, 2000);
    area.setWidget(page);
    appkit::Panel panel(appkit::Rect{0, 0, 80, 60});
    panel.setContentView(&area);
    panel.setServerFrame({300, 60, 80, 60});
    panel.orderFrontRegardless();
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    ASSERT_EQ(ctl({"scroll", "330", "90", "0", "-3"}), desk::ctlOk);
    ASSERT_TRUE(pumpUntil([&] { return bar->value() > 0; }));
    const int down = bar->value();

    // A trackpad's points back up.
    ASSERT_EQ(ctl({"scroll", "330", "90", "0", "40", "--precise"}), desk::ctlOk);
    EXPECT_TRUE(pumpUntil([&] { return bar->value() < down; }));
}

TEST_F(DeskControlInputTest, KeysAreRecordedAsSwallowedByATapOrDeliveredToTheActiveApplication) {
    constexpr std::int64_t escape = 53;
    auto swallowing = tap(cg::TapOptions::active, cg::maskBit(cg::keyDown) | cg::maskBit(cg::keyUp),
                          [](cg::EventType, const cg::Event& e) -> std::optional<cg::Event> {
                              if (e.keyCode() == escape) {
                                  return std::nullopt;
                              }
                              return e;
                          });
    ASSERT_TRUE(swallowing);

    ASSERT_EQ(ctl({"key", "53"}), desk::ctlOk);
    ASSERT_EQ(ctl({"key", "12", "--down"}), desk::ctlOk);

    std::string out;
    ASSERT_EQ(ctl({"keys"}, &out), desk::ctlOk);
    const Json keys = Json::parse(out);
    ASSERT_EQ(keys.size(), 3u) << out;
    const Json swallowedBy{{"pid", clientPid}, {"number", 1}};
    EXPECT_EQ(keys[0].at("type"), "down");
    EXPECT_EQ(keys[0].at("keyCode"), escape);
    EXPECT_EQ(keys[0].at("fate"), "swallowed");
    EXPECT_EQ(keys[0].at("tap"), swallowedBy);
    EXPECT_EQ(keys[1].at("type"), "up");
    EXPECT_EQ(keys[1].at("fate"), "swallowed");
    // Notes is the active application.
    EXPECT_EQ(keys[2].at("keyCode"), 12);
    EXPECT_EQ(keys[2].at("fate"), "delivered");
    EXPECT_EQ(keys[2].at("application"), 501);
}

} // namespace
} // namespace corvane::test
