#pragma once

#include "core/model/TabGroup.h"
#include "platform/system/FileStamp.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::core {

// Writes the state file for a long-lived owner (the engine, after every change of its groups): the same bytes
// as SavedState::save, but each group's text is kept until that group changes, so that a save after a switch
// encodes one group instead of all of them. The text last written is kept with the file's stamp: a file still
// as this writer left it is not read back before it is replaced, and is not written again with the same
// text; a file changed, replaced or removed from outside is written (and checked) as by SavedState::save.
// Main thread, like its owner.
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

    // The kept piece of a group with the id of `group` not taken yet, preferring the one at `position`.
    std::optional<std::size_t> kept(const TabGroup& group, std::size_t position,
                                    const std::vector<bool>& taken) const;

    // What this writer last put on disk, and the file's stamp right after.
    struct Written {
        std::filesystem::path url;
        std::string text;
        platform::system::FileStamp stamp;
    };

    std::vector<Piece> pieces_;
    std::optional<Written> written_;
    // The text being made; its room is used again by the next save.
    std::string next_;
};

} // namespace corvane::core
