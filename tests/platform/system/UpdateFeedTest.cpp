/*
 * Checks the update feed parser, the version comparison and the updater settings file. parseFeed
 * returns either UpdateInfo or an error string, and isNewerVersion gives an optional answer.
 * loadUpdaterSettings falls back to the defaults for anything it will not accept.
 */
#include "platform/system/UpdateFeed.h"
#include "platform/system/UpdaterSettings.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace platform::updates;

namespace {

TEST(UpdateFeedTest, ReadsTheVersionAndTheDownloadPage) {
    const auto feed =
        parseFeed(R"({"version": "1.5.0", "page": "https://example.invalid/download", "x": 1})");
    ASSERT_TRUE(std::holds_alternative<UpdateInfo>(feed));
    EXPECT_EQ(std::get<UpdateInfo>(feed).displayVersion, "1.5.0");
    EXPECT_EQ(std::get<UpdateInfo>(feed).downloadPage, "https://example.invalid/download");
}

TEST(UpdateFeedTest, RefusesFeedsThatOfferAnythingButAWebPage) {
    // Each entry must yield the error alternative: empty or non-JSON text, a non-object, a missing
    // or numeric version, or a version with a word in it. The same holds for a missing page, a
    // page with a non-web scheme, and a page holding a space or a line break.
    const char* refused[] = {
        "",
        "not json",
        "[]",
        R"({"page": "https://a.invalid/"})",
        R"({"version": 15, "page": "https://a/"})",
        R"({"version": "1.5 beta", "page": "https://a.invalid/"})",
        R"({"version": "1.5.0"})",
        R"({"version": "1.5.0", "page": "file:///usr/bin/corvane-installer"})",
        R"js({"version": "1.5.0", "page": "javascript:alert(1)"})js",
        R"({"version": "1.5.0", "page": "https://a.invalid/x y"})",
        R"({"version": "1.5.0", "page": "https://a.invalid/\n"})",
    };
    for (const char* text : refused) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parseFeed(text))) << text;
    }
}

TEST(UpdateFeedTest, ComparesVersionsNumberByNumber) {
    // nullopt means the pair cannot be compared, as when one side is not dotted numbers or has an
    // empty part. 1.4 against 1.4.0 expects missing parts to count as zero, and 1.10 against 1.9.9
    // expects parts to compare as numbers, not text.
    const struct {
        const char* candidate;
        const char* current;
        std::optional<bool> newer;
    } cases[] = {
        {"1.5.0", "1.4.2", true},     {"1.10", "1.9.9", true},   {"1.4.2", "1.4.2", false},
        {"1.4", "1.4.0", false},      {"1.4.0.1", "1.4", true},  {"0.9", "1.0", false},
        {"1.5", "dev", std::nullopt}, {"", "1.0", std::nullopt}, {"1..2", "1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNewerVersion(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    }
}

TEST(UpdaterSettingsTest, RoundTripsAndFallsBackToDefaults) {
    corvane::test::TempHome home;
    const auto file = home.path() / "updater.json";
    // A settings file that does not exist loads as the defaults.
    EXPECT_EQ(loadUpdaterSettings(file), UpdaterSettings{});
    const UpdaterSettings changed{
        .automaticChecks = false,
        .checkInterval = std::chrono::seconds(3600),
        .sendsSystemProfile = false,
        .feedURL = "https://a.invalid/feed.json",
        .lastCheck = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
    EXPECT_EQ(saveUpdaterSettings(file, changed), std::nullopt);
    EXPECT_EQ(loadUpdaterSettings(file), changed);

    // Every value here is rejected by type or range, so loading gives the defaults rather than a
    // partly changed set.
    corvane::test::writeFile(file, R"({"automaticChecks": "no", "checkInterval": 5, "feedURL": 7})");
    EXPECT_EQ(loadUpdaterSettings(file), UpdaterSettings{})
        << "values of the wrong type or range are ignored";
    std::filesystem::remove(file);
    corvane::test::writeFile(home.path() / "elsewhere", R"({"automaticChecks": false})");
    // The settings path becomes a link to a file that would change a value; loading through it
    // must still give the defaults.
    std::filesystem::create_symlink(home.path() / "elsewhere", file);
    EXPECT_EQ(loadUpdaterSettings(file), UpdaterSettings{}) << "a link is not read";
}

} // namespace
