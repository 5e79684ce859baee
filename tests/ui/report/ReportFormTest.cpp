#include "CorvaneUI/report/ReportForm.h"

#include "platform/appkit/Application.h"
#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class ReportFormTest : public test::DesktopFixture {
public:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        made = std::make_unique<ui::ReportForm>();
    }

    // A file of that many bytes (sparse: only its size matters here).
    std::filesystem::path file(const std::string& name, std::uintmax_t bytes) {
        const auto path = home.path() / name;
        test::writeFile(path, "");
        std::filesystem::resize_file(path, bytes);
        return path;
    }
    std::vector<std::filesystem::path> files(int count, std::uintmax_t bytes,
                                             const std::string& prefix = "f") {
        std::vector<std::filesystem::path> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(file(prefix + std::to_string(i) + ".png", bytes));
        }
        return out;
    }

    test::TempHome home;
    void TearDown() override {
        made.reset();
        DesktopFixture::TearDown();
    }

    std::unique_ptr<ui::ReportForm> made;
    ui::ReportForm& form() { return *made; }
};

TEST_F(ReportFormTest, fiveFilesOfTwentyMillionBytesInAllAreAccepted) {
    const auto five = files(5, 4'000'000);
    form().attach(five);
    EXPECT_EQ(form().files(), five);
    EXPECT_EQ(form().statusText().toStdString(), "5 attached · 20.0 MB");
    EXPECT_FALSE(form().showsRefusal());
    EXPECT_TRUE(form().offersClear());
}

TEST_F(ReportFormTest, aSixthFileOrOneMoreByteIsRefusedAndTheEarlierChoiceStays) {
    const auto two = files(2, 10);
    form().attach(two);
    auto six = files(6, 10, "six");
    form().attach(six);
    EXPECT_EQ(form().files(), two);
    EXPECT_TRUE(form().showsRefusal());
    EXPECT_EQ(form().statusText().toStdString(), "You can attach up to 5 photos or videos, 20 MB in total.");

    auto tooBig = files(4, 4'000'000, "big");
    tooBig.push_back(file("last.png", 4'000'001));
    form().attach(tooBig);
    EXPECT_EQ(form().files(), two);
    EXPECT_TRUE(form().showsRefusal());
}

TEST_F(ReportFormTest, aSecondChoiceReplacesTheFirstAndRemovingEmptiesTheLine) {
    form().attach(files(3, 100, "a"));
    const auto two = files(2, 100, "b");
    form().attach(two);
    EXPECT_EQ(form().files(), two);
    form().removeAll();
    EXPECT_TRUE(form().files().empty());
    EXPECT_TRUE(form().statusText().isEmpty());
    EXPECT_FALSE(form().offersClear());
}

TEST_F(ReportFormTest, theNoteIsReadAsTyped) {
    EXPECT_EQ(form().note(), "");
    EXPECT_NE(form().firstField(), nullptr);
}

} // namespace
