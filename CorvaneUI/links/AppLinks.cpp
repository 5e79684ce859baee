#include "CorvaneUI/links/AppLinks.h"

#include "core/text/L10n.h"
#include "core/text/Language.h"
#include "platform/workspace/Preferences.h"

#include <QUrl>
#include <QUrlQuery>

namespace corvane::ui {

namespace {

const std::string& origin() {
    static const std::string value = CORVANE_WEB_ORIGIN;
    return value;
}

} // namespace

const std::string& AppLinks::help() {
    static const std::string value = origin() + "/help";
    return value;
}

const std::string& AppLinks::report() {
    static const std::string value = origin() + "/api/report";
    return value;
}

const std::string& AppLinks::accessibilitySettings() {
    static const std::string value =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    return value;
}

const std::string& AppLinks::supportEmail() {
    static const std::string value = CORVANE_SUPPORT_EMAIL;
    return value;
}

std::string AppLinks::download(const std::string& version, const std::string& build) {
    const auto preferred = platform::workspace::preferredLanguages();
    const auto language = core::L10n::resolved(core::L10n::language(), preferred);
    QUrl url(QString::fromStdString(origin() + "/download"));
    QUrlQuery query;
    query.addQueryItem("v", QString::fromStdString(version));
    query.addQueryItem("b", QString::fromStdString(build));
    query.addQueryItem("lang", QString::fromStdString(core::toString(language)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace corvane::ui
