#pragma once

#include "core/model/TabGroup.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::core {

// Writes the state file for a long-lived owner (the engine, after every change of its groups): the same bytes
// as SavedState::save, but each group's text is kept until that group changes, so that a save after a switch
// encodes one group instead of all of them. Main thread, like its owner.
class StateFileWriter {
public:
    // The state of process `zarnPID`: `groups`, then `leftovers`. Throws CorvaneError like SavedState::save.
    void save(const std::filesystem::path& url, std::int32_t zarnPID, const std::vector<TabGroup>& groups,
              const std::vector<TabGroup>& leftovers);

private:
    struct Piece {
        TabGroup group;
        std::string text;
    };

    // The kept piece of a group equal to `group` not taken yet, preferring the one at `position`.
    std::optional<std::size_t> kept(const TabGroup& group, std::size_t position,
                                    std::vector<bool>& taken) const;

    std::vector<Piece> pieces_;
};

} // namespace corvane::core
