/*
 * Keeps the updater's settings in a JSON file. Loading starts from the struct's defaults and takes
 * each key only when it is present and of the expected type, so one bad value costs only that
 * field. Saving always writes the three plain fields and the optional ones only when set, in a
 * fixed key order, through an atomic write.
 */
#include "platform/system/UpdaterSettings.h"

#include "platform/system/SafeFile.h"

#include <nlohmann/json.hpp>

namespace platform::updates {

namespace {
// Passed to readRegularFile as the size limit; any read that gives no bytes leaves every default.
constexpr std::size_t settingsLimit = 64 * 1024;
} // namespace

UpdaterSettings loadUpdaterSettings(const std::filesystem::path& file) {
    UpdaterSettings settings;
    const auto content = system::readRegularFile(file, settingsLimit);
    if (!content.bytes) {
        return settings;
    }
    // Parsing without exceptions: bad JSON gives a non-object value and so the defaults.
    const auto json = nlohmann::json::parse(*content.bytes, nullptr, /*allow_exceptions*/ false);
    if (!json.is_object()) {
        return settings;
    }
    if (auto it = json.find("automaticChecks"); it != json.end() && it->is_boolean()) {
        settings.automaticChecks = it->get<bool>();
    }
    // An interval below shortestCheckInterval is ignored: a stored 30 keeps the default 86400
    // seconds.
    if (auto it = json.find("checkInterval"); it != json.end() && it->is_number_integer() &&
                                              it->get<long long>() >= shortestCheckInterval.count()) {
        settings.checkInterval = std::chrono::seconds(it->get<long long>());
    }
    if (auto it = json.find("sendsSystemProfile"); it != json.end() && it->is_boolean()) {
        settings.sendsSystemProfile = it->get<bool>();
    }
    if (auto it = json.find("feedURL"); it != json.end() && it->is_string()) {
        settings.feedURL = it->get<std::string>();
    }
    // Whole seconds since the epoch.
    if (auto it = json.find("lastCheck"); it != json.end() && it->is_number_integer()) {
        settings.lastCheck =
            std::chrono::system_clock::time_point(std::chrono::seconds(it->get<long long>()));
    }
    return settings;
}

std::optional<std::string> saveUpdaterSettings(const std::filesystem::path& file,
                                               const UpdaterSettings& settings) {
    nlohmann::ordered_json json;
    json["automaticChecks"] = settings.automaticChecks;
    json["checkInterval"] = settings.checkInterval.count();
    json["sendsSystemProfile"] = settings.sendsSystemProfile;
    // An unset feed address or last check is left out, so loading it back gives none again.
    if (settings.feedURL) {
        json["feedURL"] = *settings.feedURL;
    }
    if (settings.lastCheck) {
        // duration_cast truncates toward zero, so a reloaded lastCheck matches the saved one only
        // to the second.
        json["lastCheck"] =
            std::chrono::duration_cast<std::chrono::seconds>(settings.lastCheck->time_since_epoch()).count();
    }
    // Indented by two spaces and ended with a newline; writeFileAtomically's answer is passed
    // through.
    return system::writeFileAtomically(file, json.dump(2) + "\n");
}

} // namespace platform::updates
