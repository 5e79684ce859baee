// A client's own windows on a desk: their pixels in snapshots, input on them back at their widgets, menus
// chosen and announcements listed through `ctl`.
#include "DeskFixture.h"

#include "desk/Ctl.h"

#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"
#include "platform/cg/WindowContents.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <tuple>

namespace corvane::test {
namespace {

namespace appkit = platform::appkit;
namespace cg = platform::cg;

// A view filled with one colour.
class Swatch : public QWidget {
public:
    explicit Swatch(QColor colour) : colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

// This process as a client of the desk with its own windows: the client is its backend.
class DeskOwnWindowTest : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        client = installClient();
    }

    std::shared_ptr<platform::desk::DeskClient> client;
};

TEST_F(DeskOwnWindowTest, ASnapshotShowsThePanelsPixelsInFrontOfAnotherApplicationsWindow) {
    Swatch red(QColor(220, 0, 0));
    appkit::Panel panel(appkit::Rect{0, 0, 200, 40});
    panel.setContentView(&red);
    panel.setServerFrame({300, 200, 200, 40});
    panel.orderWindow(cg::WindowOrder::above, 101);

    const std::string file = folder + "/desk.png";
    ASSERT_EQ(ctl({"snapshot", file, "--scale", "1"}), desk::ctlOk);
    QImage snapshot(QString::fromStdString(file));
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_EQ(snapshot.pixelColor(400, 220), QColor(220, 0, 0));
    // Notes' window around it is drawn as before.
    EXPECT_NE(snapshot.pixelColor(400, 300), QColor(220, 0, 0));

    const auto kept = client->cgWindowImage(panel.windowNumber());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 400u);
    EXPECT_EQ(kept->height, 80u);
}

TEST_F(DeskOwnWindowTest, AClickOnTheDeskReachesTheButtonOfTheClientsPanel) {
    QWidget strip;
    auto* button = new QPushButton("+", &strip);
    button->setGeometry(0, 0, 40, 30);
    appkit::Panel panel(appkit::Rect{0, 0, 200, 30});
    panel.setContentView(&strip);
    panel.setServerFrame({300, 60, 200, 30});
    panel.orderFrontRegardless();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    ASSERT_EQ(ctl({"mouse-down", "310", "70"}), desk::ctlOk);
    ASSERT_EQ(ctl({"mouse-up", "310", "70"}), desk::ctlOk);

    EXPECT_TRUE(pumpUntil([&] { return clicks == 1; }));
}

TEST_F(DeskOwnWindowTest, CtlSeesAnOpenMenuChoosesAnItemAndListsAnnouncements) {
    auto menu = appkit::Menu::make();
    std::string chosen;
    for (const char* title : {"Ungroup", "Minimise Group"}) {
        menu->addItem({.title = title, .action = [&](const appkit::MenuItem& item) { chosen = item.title; }});
    }
    menu->popUp({500, 500});
    appkit::displayIfNeeded();

    std::string out;
    ASSERT_EQ(ctl({"window", std::to_string(menu->window()->windowNumber())}, &out), desk::ctlOk);
    EXPECT_NE(out.find("\"Minimise Group\""), std::string::npos);
    ASSERT_EQ(ctl({"choose", std::to_string(menu->window()->windowNumber()), "1"}), desk::ctlOk);
    EXPECT_TRUE(pumpUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, "Minimise Group");

    appkit::announce("Release to group", appkit::AnnouncementPriority::high);
    ASSERT_EQ(ctl({"announcements"}, &out), desk::ctlOk);
    EXPECT_NE(out.find("Release to group"), std::string::npos);
    pumpUntil([] { return false; }, std::chrono::milliseconds(20));
}

TEST_F(DeskOwnWindowTest, ImagePiecesOutsideTheirImageAreRefusedAndOthersWindowsKeepTheirs) {
    appkit::Panel panel(appkit::Rect{0, 0, 10, 10});
    const auto own = panel.windowNumber();
    const std::string row(40, 'A'); // base64 of 30 bytes: not a whole row of a 10-pixel image
    // A piece past the last row, one of the wrong size, one that is not base64.
    const std::vector<std::tuple<int, int, std::string>> pieces{
        {9, 2, ""}, {0, 1, row}, {0, 1, "not base64!"}};
    for (const auto& [first, count, data] : pieces) {
        EXPECT_THROW(client->call("cgSetWindowImage", {{"window", own},
                                                       {"width", 10},
                                                       {"height", 10},
                                                       {"scale", 1},
                                                       {"row", first},
                                                       {"rows", count},
                                                       {"data", data}}),
                     platform::desk::WireError)
            << data;
    }
    EXPECT_FALSE(desk->windowImage(own));

    // Notes' window is not this client's: its image stays unset.
    cg::WindowImage image{1, 1, 1.0, std::make_shared<const std::vector<std::uint8_t>>(4, 0xFF)};
    client->cgSetWindowImage(101, image);
    EXPECT_FALSE(desk->windowImage(101));
}

} // namespace
} // namespace corvane::test
