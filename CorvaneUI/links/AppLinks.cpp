/*
 * Builds the addresses the interface opens. Each fixed address is built once, on first call, as a
 * function-local static and returned by reference. The download address is built anew on each
 * call, with the version, build and interface language in its query.
 */
#include "CorvaneUI/links/AppLinks.h"

#include "core/text/L10n.h"
#include "platform/workspace/Preferences.h"

#include <QUrl>
#include <QUrlQuery>

namespace corvane::ui {

namespace {

// The vendor's web service and support address, set when the build is configured.
#ifndef CORVANE_WEB_ORIGIN
#define CORVANE_WEB_ORIGIN "https://corvane.halvory.kr"
#endif
#ifndef CORVANE_SUPPORT_EMAIL
#define CORVANE_SUPPORT_EMAIL "support@halvory.kr"
#endif

// Plain concatenation: the path carries its own leading slash.
std::string onOrigin(const char* path) {
    return std::string(CORVANE_WEB_ORIGIN) + path;
}

} // namespace

const std::string& AppLinks::help() {
    static const std::string address = onOrigin("/help");
    return address;
}

const std::string& AppLinks::report() {
    static const std::string address = onOrigin("/api/report");
    return address;
}

const std::string& AppLinks::accessibilitySettings() {
    static const std::string address =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    return address;
}

const std::string& AppLinks::supportEmail() {
    static const std::string address = CORVANE_SUPPORT_EMAIL;
    return address;
}

std::string AppLinks::download(const std::string& version, const std::string& build) {
    QUrl url(QString::fromStdString(onOrigin("/download")));
    const auto preferred = platform::workspace::preferredLanguages();
    // Resolved against the preferred languages, so a `system` choice still yields a concrete code
    // in the query.
    const auto language = core::L10n::resolved(core::L10n::language(), preferred);
    QUrlQuery query;
    query.addQueryItem("v", QString::fromStdString(version));
    query.addQueryItem("b", QString::fromStdString(build));
    query.addQueryItem("lang", QString::fromStdString(core::toString(language)));
    url.setQuery(query);
    // Fully encoded, so spaces or reserved characters in the version or build come out
    // percent-escaped in the returned text.
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace corvane::ui
