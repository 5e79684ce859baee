/*
 * Holds the current settings in memory, loaded once from the file, and writes them back after
 * every real change. `update` applies a change to a copy, and only a result that differs is saved
 * and passed to `onChange`. A failed save is logged, not thrown, so memory may run ahead of the
 * file until a later save succeeds.
 */
#include "core/store/SettingsStore.h"

#include "core/store/Paths.h"
#include "core/store/StoredFile.h"
#include "platform/system/SystemLog.h"

#include <exception>

namespace corvane::core {

SettingsStore::SettingsStore(std::filesystem::path url, std::chrono::system_clock::time_point now)
    : url_(std::move(url)) {
    Settings loaded;
    loadStoredFile(url_, now, "Corvane: 설정 파일이 깨져 기본값으로 시작함, 옛 파일 ",
                   [&](const std::string& bytes) { loaded = json::decodeAs<Settings>(json::parse(bytes)); });
    // Repaired in memory only; the repaired values reach the file with the next change.
    loaded.dragHoldSeconds = Settings::holdSeconds(loaded.dragHoldSeconds);
    if (loaded.hotkeyModifiers.empty()) {
        loaded.hotkeyModifiers = Settings{}.hotkeyModifiers;
    }
    settings_ = std::move(loaded);
}

std::filesystem::path SettingsStore::defaultURL() {
    return paths::dataFolder() / "settings.json";
}

void SettingsStore::update(const std::function<void(Settings&)>& change) {
    Settings changed = settings_;
    change(changed);
    // A change that alters nothing neither writes the file nor notifies.
    if (changed == settings_) {
        return;
    }
    // Set before saving, so a failed write still leaves the change in effect in memory.
    settings_ = changed;
    save();
    // A copy: the callback may replace itself or update again.
    if (auto callback = onChange) {
        callback(changed);
    }
}

void SettingsStore::save() const {
    try {
        saveStoredJson(url_, encode(settings_), JsonLayout::prettySorted);
    } catch (const std::exception& e) {
        // Logged, not rethrown, so callers of `update` never see a write failure.
        platform::system::log("Corvane: 설정을 저장하지 못함 " + url_.string() + " (" + e.what() + ")");
    }
}

} // namespace corvane::core
