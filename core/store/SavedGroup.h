#pragma once

#include "core/common/Json.h"
#include "core/model/TabGroup.h"
#include "core/model/TabMark.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::core {

// One tab as stored beyond the life of its window: named by application, title and, where known,
// document. The process identifier and window number name a window again only within the boot they
// were saved in.
struct SavedTab {
    std::string bundleID;
    // The window title; empty once hidden.
    std::string title;
    // The frame from before grouping.
    Rect original;
    // The tab's own size inside the group.
    Size size;
    std::optional<std::int32_t> pid;
    std::optional<std::uint32_t> windowID;
    std::optional<TabMark> mark;
    // The document the window showed; only saved groups record one.
    std::optional<std::string> document;
    // titleHash of the title.
    std::optional<std::string> titleHash;
    // Hash of the normalised title: absent when it equals the title (use titleHash), empty when the
    // normalised title is empty (nothing to match).
    std::optional<std::string> normalizedHash;

    SavedTab() = default;
    SavedTab(std::string bundleID, std::string title, Rect original, Size size,
             std::optional<std::int32_t> pid = std::nullopt,
             std::optional<std::uint32_t> windowID = std::nullopt, std::optional<TabMark> mark = std::nullopt,
             std::optional<std::string> document = std::nullopt);

    // A copy whose title is replaced by its salted hashes; a tab whose title is already empty is unchanged.
    SavedTab hidingTitle(const std::string& salt) const;

    friend bool operator==(const SavedTab&, const SavedTab&) = default;
};

// A split view as stored, its panes named by tab index.
struct SavedSplit {
    int right = 0;
    Size size;
    std::optional<double> ratio;
    // Absent means the group's active tab.
    std::optional<int> left;
    std::optional<bool> rows;

    SavedSplit() = default;
    // Left first, although the stored order starts with right.
    SavedSplit(std::optional<int> left, int right, Size size, std::optional<double> ratio = std::nullopt,
               std::optional<bool> rows = std::nullopt)
        : right(right), size(size), ratio(ratio), left(left), rows(rows) {}

    friend bool operator==(const SavedSplit&, const SavedSplit&) = default;
};

// One group as stored.
struct SavedGroup {
    std::vector<SavedTab> tabs;
    // The shown tab.
    int active = 0;
    std::optional<SavedSplit> split;

    SavedGroup() = default;
    SavedGroup(std::vector<SavedTab> tabs, int active, std::optional<SavedSplit> split = std::nullopt)
        : tabs(std::move(tabs)), active(active), split(std::move(split)) {}

    // A copy in which tab i keeps its document only when keep has an element i that is true.
    SavedGroup keepingDocuments(const std::vector<bool>& keep) const;

    friend bool operator==(const SavedGroup&, const SavedGroup&) = default;
};

// Members in field order, optional ones only when present.
json::Json encode(const SavedTab& tab);
void decode(const json::Json& j, SavedTab& out);
json::Json encode(const SavedSplit& split);
void decode(const json::Json& j, SavedSplit& out);
json::Json encode(const SavedGroup& group);
void decode(const json::Json& j, SavedGroup& out);

// The load-time check of a stored group: the repaired copy, or nothing to drop it. Tabs whose frames fail
// `sane` are dropped (the active tab followed, the split removed); a split whose size or ratio fails, or
// whose panes are not two distinct tabs, is removed; an `active` out of range becomes 0.
std::optional<SavedGroup> sanitized(const SavedGroup& group);

// The live groups as stored, titles in plain text, in the same order.
std::vector<SavedGroup> savedGroups(const std::vector<TabGroup>& groups);

} // namespace corvane::core
