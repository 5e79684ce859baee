/*
 * Checks the addresses the interface links out to. The download address carries the version, the
 * build and the language the interface shows, and its query values are percent-encoded. The help
 * page and the report endpoint share one HTTPS origin.
 */
#include "CorvaneUI/links/AppLinks.h"
#include "core/text/L10n.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::ui::AppLinks;

namespace {

using AppLinksTest = test::DesktopFixture;

TEST_F(AppLinksTest, TheDownloadLinkCarriesVersionBuildAndTheShownLanguage) {
    struct Case {
        core::Language setting;
        std::vector<std::string> preferred;
        std::string lang;
    };
    // Each case sets the desktop's preferred languages and the app's language setting. An
    // unrecognised preferred tag, or none at all, falls back to "en", and an explicit setting such
    // as ko wins over a preferred de-DE.
    const std::vector<Case> cases{
        {core::Language::system, {"xx-YY"}, "en"},
        {core::Language::system, {}, "en"},
        {core::Language::ko, {"de-DE"}, "ko"},
    };
    for (const auto& c : cases) {
        desk->setPreferredLanguages(c.preferred);
        core::L10n::setLanguage(c.setting);
        const auto link = AppLinks::download("1.4.2", "87");
        EXPECT_TRUE(link.ends_with("/download?v=1.4.2&b=87&lang=" + c.lang)) << link;
        EXPECT_TRUE(link.starts_with("https://")) << link;
    }
    // The language is global state, so it goes back to system here and later tests do not start in
    // Korean.
    core::L10n::setLanguage(core::Language::system);
}

TEST_F(AppLinksTest, ASpaceInTheVersionIsPercentEncoded) {
    EXPECT_NE(AppLinks::download("1.4 beta", "87").find("v=1.4%20beta&"), std::string::npos);
}

TEST(AppLinks, TheWebAddressesShareOneHttpsOrigin) {
    // The origin is help() with its "/help" suffix cut off, so the comparisons below fail if
    // help() ends any other way.
    const auto origin = AppLinks::help().substr(0, AppLinks::help().size() - std::string("/help").size());
    EXPECT_TRUE(origin.starts_with("https://"));
    EXPECT_EQ(AppLinks::help(), origin + "/help");
    EXPECT_EQ(AppLinks::report(), origin + "/api/report");
    EXPECT_NE(AppLinks::supportEmail().find('@'), std::string::npos);
    EXPECT_EQ(AppLinks::accessibilitySettings(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

} // namespace
