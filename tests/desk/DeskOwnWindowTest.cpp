// A client's own windows on a desk: their pixels in snapshots, input on them back at their widgets, menus
// chosen and announcements listed through `ctl`.
#include "DeskFixture.h"

#include "desk/Ctl.h"

#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"
#include "platform/cg/WindowContents.h"
#include "platform/desk/ImageArea.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

namespace corvane::test {
namespace {

namespace appkit = platform::appkit;
namespace cg = platform::cg;
using platform::desk::Json;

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

TEST_F(DeskOwnWindowTest, ALargeOwnWindowOnAScaleTwoDisplayComesWholeAndSoDoesASnapshotOnceItIsClosed) {
    // A large window on the scale 2 display: its image alone is 2400 x 1200 pixels, 11 MB, more than the
    // desk keeps waiting for a client that does not read its pushes.
    Swatch green(QColor(0, 160, 0));
    appkit::Panel large(appkit::Rect{0, 0, 1200, 600});
    large.setContentView(&green);
    large.setServerFrame({0, 0, 1200, 600});
    large.orderWindow(cg::WindowOrder::above, cg::nullWindow);
    Swatch red(QColor(220, 0, 0));
    appkit::Panel small(appkit::Rect{0, 0, 200, 40});
    small.setContentView(&red);
    small.setServerFrame({300, 200, 200, 40});
    small.orderWindow(cg::WindowOrder::above, large.windowNumber());
    const auto image = client->cgWindowImage(large.windowNumber());
    ASSERT_TRUE(image);
    EXPECT_GT(image->pixels->size(), platform::desk::maxQueuedBytes);

    // Closed, the large window keeps its image on the desk, and a snapshot carries it: whole, showing what
    // is behind the closed window and the small one in front.
    large.orderOut();
    const std::string file = folder + "/desk.png";
    std::string err;
    ASSERT_EQ(ctl({"snapshot", file, "--scale", "2"}, nullptr, &err), desk::ctlOk) << err;
    QImage snapshot(QString::fromStdString(file));
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_EQ(snapshot.size(), QSize(2880, 1800));
    EXPECT_NE(snapshot.pixelColor(2000, 1000), QColor(0, 160, 0));
    EXPECT_EQ(snapshot.pixelColor(800, 440), QColor(220, 0, 0));
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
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
    struct Piece {
        Json area;
        double scale;
        std::size_t bytes;
        std::string why;
    };
    const std::vector<Piece> pieces{
        {Json{{"x", 0}, {"y", 9}, {"width", 10}, {"height", 2}}, 1, 80, "outside its image"},
        {Json{{"x", 8}, {"y", 0}, {"width", 4}, {"height", 1}}, 1, 16, "outside its image"},
        {Json{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 1}}, 1, 0, "outside its image"},
        {Json{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 1}}, 1, 30, "wrong size"},
        {Json{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}, 0, 400, "scale"},
        // A change to an image the desk never took.
        {Json{{"x", 0}, {"y", 0}, {"width", 2}, {"height", 2}}, 1, 16, "does not hold"},
    };
    for (const auto& piece : pieces) {
        const std::vector<std::uint8_t> bytes(piece.bytes, 0x7F);
        try {
            client->call("cgSetWindowImage",
                         {{"window", own},
                          {"width", 10},
                          {"height", 10},
                          {"scale", piece.scale},
                          {"area", piece.area}},
                         bytes);
            ADD_FAILURE() << piece.area.dump() << " was taken";
        } catch (const platform::desk::WireError& e) {
            EXPECT_NE(std::string(e.what()).find(piece.why), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(desk->windowImage(own));

    // Notes' window is not this client's: its image stays unset.
    cg::WindowImage image{1, 1, 1.0, std::make_shared<const std::vector<std::uint8_t>>(4, 0xFF)};
    client->cgSetWindowImage(101, image);
    EXPECT_FALSE(desk->windowImage(101));
}

// An image of 8 x 6 pixels, each pixel its own value plus `shift` inside `changed` (all of it by default).
cg::WindowImage numberedImage(std::uint32_t shift, platform::desk::ImageArea changed = {0, 0, 8, 6}) {
    std::vector<std::uint8_t> bytes(8 * 6 * 4);
    for (std::uint32_t y = 0; y < 6; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const bool inside = x >= changed.x && x < changed.x + changed.width && y >= changed.y &&
                                y < changed.y + changed.height;
            const std::uint32_t pixel = 0xFF000000u | (y * 8 + x + (inside ? shift : 0));
            std::memcpy(bytes.data() + (y * 8 + x) * 4, &pixel, 4);
        }
    }
    return {8, 6, 2.0, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

TEST_F(DeskOwnWindowTest, TheDeskHoldsEachImageWhenOnlyItsChangesTravel) {
    appkit::Panel panel(appkit::Rect{0, 0, 4, 3});
    const auto own = panel.windowNumber();
    // The whole image first, then changes of a cell, of a row's end, of nothing, of a corner pixel.
    const std::vector<cg::WindowImage> images{
        numberedImage(0), numberedImage(100, {2, 1, 3, 2}), numberedImage(200, {5, 5, 3, 1}),
        numberedImage(200, {5, 5, 3, 1}), numberedImage(300, {7, 0, 1, 1})};
    for (const auto& image : images) {
        client->cgSetWindowImage(own, image);
        const auto held = desk->windowImage(own);
        ASSERT_TRUE(held);
        EXPECT_EQ(*held->pixels, *image.pixels);
        EXPECT_EQ(held->scale, 2.0);
    }
    // Another size goes whole again.
    cg::WindowImage wide{2, 1, 1.0, std::make_shared<const std::vector<std::uint8_t>>(8, 0x42)};
    client->cgSetWindowImage(own, wide);
    ASSERT_TRUE(desk->windowImage(own));
    EXPECT_EQ(*desk->windowImage(own)->pixels, *wide.pixels);
    // And the client reads back what the desk holds.
    const auto back = client->cgWindowImage(own);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 2u);
    EXPECT_EQ(*back->pixels, *wide.pixels);
}

// A whole image of the given size in one colour, handed over as raw bytes; the desk's answer.
cg::WindowImage plainImage(std::uint32_t width, std::uint32_t height) {
    return {width, height, 2.0, std::make_shared<const std::vector<std::uint8_t>>(width * height * 4, 0x60)};
}

Json sendWhole(platform::desk::DeskClient& client, cg::WindowNumber window, const cg::WindowImage& image) {
    return client.call("cgSetWindowImage",
                       {{"window", window},
                        {"width", image.width},
                        {"height", image.height},
                        {"scale", image.scale},
                        {"area", toJson(platform::desk::wholeImage(image.width, image.height))}},
                       *image.pixels);
}

TEST_F(DeskOwnWindowTest, AnImageLargerThanItsWindowIsRefusedAndTheDeskKeepsServing) {
    // 10 x 10 points on a display of scale 2: at most 22 x 22 pixels, with one point for rounding.
    appkit::Panel panel(appkit::Rect{0, 0, 10, 10});
    const auto own = panel.windowNumber();
    for (const auto& [width, height] :
         std::vector<std::pair<std::uint32_t, std::uint32_t>>{{23, 20}, {20, 23}, {400, 400}, {16384, 1}}) {
        EXPECT_THROW(sendWhole(*client, own, plainImage(width, height)), platform::desk::WireError)
            << width << " x " << height;
        // Through the backend the refusal is logged, and drawing goes on.
        client->cgSetWindowImage(own, plainImage(width, height));
        EXPECT_FALSE(desk->windowImage(own)) << width << " x " << height;
    }
    client->cgSetWindowImage(own, plainImage(22, 22));
    ASSERT_TRUE(desk->windowImage(own));
    EXPECT_EQ(desk->windowImage(own)->width, 22u);
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
}

TEST_F(DeskOwnWindowTest, AClientsImagesTogetherStayWithinWhatItsWindowsCanShow) {
    appkit::Panel large(appkit::Rect{0, 0, 100, 100});
    appkit::Panel small(appkit::Rect{0, 0, 10, 10});
    sendWhole(*client, large.windowNumber(), plainImage(200, 200));
    // The large window shrinks; its image from before still takes the room of a large one.
    client->cgSetWindowFrame(large.windowNumber(), {0, 0, 10, 10});
    EXPECT_THROW(sendWhole(*client, small.windowNumber(), plainImage(20, 20)), platform::desk::WireError);
    // Once the shrunk window has an image of its size, there is room again.
    sendWhole(*client, large.windowNumber(), plainImage(20, 20));
    sendWhole(*client, small.windowNumber(), plainImage(20, 20));
    EXPECT_EQ(desk->windowImage(small.windowNumber())->width, 20u);
}

// The first node under `tree` (itself included) with the label.
const Json* findLabel(const Json& tree, const std::string& label) {
    if (tree.value("label", std::string()) == label) {
        return &tree;
    }
    const auto children = tree.find("children");
    if (children == tree.end()) {
        return nullptr;
    }
    for (const auto& child : *children) {
        if (const Json* found = findLabel(child, label)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(DeskOwnWindowTest, CtlAxFindsATabByItsLabelAndAClickAtItsFrameReachesIt) {
    QWidget strip;
    appkit::setAccessibility(&strip, appkit::AccessibilityElement{.role = "AXTabGroup", .label = "Tabs"});
    std::map<std::string, int> clicks;
    int x = 0;
    for (const char* title : {"Groceries", "Travel"}) {
        auto* tab = new QPushButton(title, &strip);
        tab->setGeometry(x, 0, 100, 30);
        x += 100;
        appkit::setAccessibility(
            tab, appkit::AccessibilityElement{.role = "AXRadioButton", .label = title, .selected = x == 100});
        QObject::connect(tab, &QPushButton::clicked, [&clicks, title] { ++clicks[title]; });
    }
    appkit::Panel panel(appkit::Rect{0, 0, 200, 30});
    panel.setContentView(&strip);
    panel.setServerFrame({300, 60, 200, 30});
    panel.orderFrontRegardless();

    // ctl waits for the client, whose main queue this thread serves.
    std::string out;
    std::string err;
    std::atomic<int> status = -1;
    std::thread asking([&] { status = ctl({"ax", std::to_string(panel.windowNumber())}, &out, &err); });
    pumpUntil([&] { return status >= 0; });
    asking.join();
    ASSERT_EQ(status.load(), desk::ctlOk) << err;
    const Json tree = Json::parse(out);
    EXPECT_EQ(tree.value("role", std::string()), "AXWindow");
    const Json* group = findLabel(tree, "Tabs");
    ASSERT_TRUE(group) << out;
    EXPECT_EQ(group->value("role", std::string()), "AXTabGroup");
    EXPECT_EQ(group->at("children").size(), 2u);
    const Json* travel = findLabel(tree, "Travel");
    ASSERT_TRUE(travel) << out;
    EXPECT_EQ(travel->value("role", std::string()), "AXRadioButton");
    EXPECT_EQ(travel->value("selected", true), false);
    const Json& frame = travel->at("frame");
    EXPECT_EQ(frame, Json::parse(R"({"x": 400.0, "y": 60.0, "width": 100.0, "height": 30.0})"));

    const auto centreX = std::to_string(frame.value("x", 0.0) + frame.value("width", 0.0) / 2);
    const auto centreY = std::to_string(frame.value("y", 0.0) + frame.value("height", 0.0) / 2);
    ASSERT_EQ(ctl({"mouse-down", centreX, centreY}), desk::ctlOk);
    ASSERT_EQ(ctl({"mouse-up", centreX, centreY}), desk::ctlOk);
    EXPECT_TRUE(pumpUntil([&] { return clicks["Travel"] == 1; }));
    EXPECT_EQ(clicks["Groceries"], 0);
}

TEST_F(DeskOwnWindowTest, CtlAxRefusesWindowsThatAreNoClientsOwn) {
    for (const std::string number : {"101", "999"}) {
        std::string err;
        EXPECT_EQ(ctl({"ax", number}, nullptr, &err), desk::ctlFailed) << number;
        EXPECT_NE(err.find("not a client's own window"), std::string::npos) << err;
    }
}

} // namespace
} // namespace corvane::test
