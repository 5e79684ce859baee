#include "core/store/SettingsTransfer.h"

#include "core/store/StoredFile.h"

namespace corvane::core {

namespace {

// A settings document is a few kilobytes; anything this large is something else.
constexpr std::size_t maxImportBytes = 0xFFFFF;
constexpr std::size_t maxImportRules = 500;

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

Settings Settings::imported(std::string_view data, const Settings& current) {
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
    if (auto rules = document.find("rules");
        rules != document.end() && rules->is_array() && rules->size() > maxImportRules) {
        throw SettingsTransferError::notSettings();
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
    return result;
}

} // namespace corvane::core
