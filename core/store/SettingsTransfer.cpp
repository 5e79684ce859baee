#include "core/store/SettingsTransfer.h"

#include "core/store/StoredFile.h"

#include <algorithm>

namespace corvane::core {

namespace {

// A settings document is a few kilobytes; anything this large is something else.
constexpr std::size_t maxImportBytes = 0xFFFFF;
// Bundle identifiers are short reverse-domain names; the system allows no more than this.
constexpr std::size_t maxBundleIDBytes = 255;
constexpr const char* applicationLists[] = {"autoGroupApps", "excludedApps", "passthroughApps"};

// Whether the text can be an application's bundle identifier: not empty, not too long, and free of white
// space and control characters.
bool plausibleBundleID(const std::string& text) {
    if (text.empty() || text.size() > maxBundleIDBytes) {
        return false;
    }
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Leaves the implausible identifiers out of one list of the document; answers how many.
std::size_t dropImplausible(json::Json& list) {
    if (!list.is_array()) {
        return 0;
    }
    json::Json kept = json::Json::array();
    std::size_t dropped = 0;
    for (auto& entry : list) {
        if (entry.is_string() && !plausibleBundleID(entry.get_ref<const std::string&>())) {
            ++dropped;
        } else {
            kept.push_back(std::move(entry));
        }
    }
    list = std::move(kept);
    return dropped;
}

// Whether the document holds a list longer than an import takes.
bool overlong(const json::Json& document) {
    auto tooLong = [&document](const char* key) {
        auto it = document.find(key);
        return it != document.end() && it->is_array() && it->size() > Settings::maxImportEntries;
    };
    return tooLong("rules") || std::any_of(std::begin(applicationLists), std::end(applicationLists), tooLong);
}

const std::set<std::string>& importableKeys() {
    static const std::set<std::string> keys = [] {
        Settings withEveryKey;
        withEveryKey.dragModifier = Modifier::shift; // so that "dragModifier" is written
        const json::Json encoded = encode(withEveryKey);
        std::set<std::string> out;
        for (const auto& [key, value] : encoded.items()) {
            if (!Settings::deviceOnlyKeys().contains(key)) {
                out.insert(key);
            }
        }
        return out;
    }();
    return keys;
}

} // namespace

const std::set<std::string>& Settings::deviceOnlyKeys() {
    static const std::set<std::string> keys{"launchAtLogin", "checkForUpdates"};
    return keys;
}

std::string Settings::exportData() const {
    json::Json document = encode(*this);
    for (const auto& key : deviceOnlyKeys()) {
        document.erase(key);
    }
    if (!dragModifier.has_value()) {
        document["dragModifier"] = nullptr;
    }
    return storedJsonText(document, JsonLayout::prettySorted);
}

Settings Settings::imported(std::string_view data, const Settings& current, std::size_t* dropped) {
    if (data.size() > maxImportBytes) {
        throw SettingsTransferError::notSettings();
    }
    json::Json document;
    try {
        document = json::parse(data);
    } catch (const json::DecodeError&) {
        throw SettingsTransferError::notSettings();
    }
    if (!document.is_object()) {
        throw SettingsTransferError::notSettings();
    }
    if (overlong(document)) {
        throw SettingsTransferError::notSettings();
    }
    std::size_t droppedIDs = 0;
    for (const char* key : applicationLists) {
        if (auto it = document.find(key); it != document.end()) {
            droppedIDs += dropImplausible(*it);
        }
    }

    // Members are moved, never copied: copying a hostile, deeply nested value would recurse that deep.
    json::Json merged = encode(current);
    bool anyImportable = false;
    for (auto& [key, value] : document.items()) {
        if (importableKeys().contains(key)) {
            merged[key] = std::move(value);
            anyImportable = true;
        }
    }
    if (!anyImportable) {
        throw SettingsTransferError::notSettings();
    }

    auto result = json::decodeAs<Settings>(merged);
    result.launchAtLogin = current.launchAtLogin;
    result.checkForUpdates = current.checkForUpdates;
    result.dragHoldSeconds = holdSeconds(result.dragHoldSeconds);
    if (result.hotkeyModifiers.empty()) {
        result.hotkeyModifiers = current.hotkeyModifiers;
    }
    if (dropped) {
        *dropped = droppedIDs;
    }
    return result;
}

} // namespace corvane::core
