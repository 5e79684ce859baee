/*
 * Converts tab groups between their live, stored and JSON forms, and repairs stored groups after
 * loading. savedGroups copies live TabGroups into SavedGroups with titles in plain text.
 * hidingTitle and keepingDocuments then return copies with titles or documents removed. encode and
 * decode carry each struct through JSON. Indices are read as 64-bit integers and clamped into int,
 * so a huge stored value becomes an out-of-range index rather than a decode error. sanitized is
 * the check run on a decoded group: it drops tabs whose frames fail `sane`, re-points the active
 * tab, and removes any split that no longer names two distinct valid tabs.
 */
#include "core/store/SavedGroup.h"

#include "core/model/GeometryLimit.h"
#include "core/model/Split.h"
#include "core/text/TitleHash.h"

#include <algorithm>
#include <limits>

namespace corvane::core {

namespace {

// Stored indices may hold any integer; one beyond int is as out of range as any other.
int decodeIndex(const json::Json& j) {
    // Reading as int64 first and clamping means 5000000000 becomes 2147483647, which validIndex
    // later rejects like any other bad index.
    const auto wide = json::decodeAs<std::int64_t>(j);
    return static_cast<int>(
        std::clamp<std::int64_t>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int requiredIndex(const json::Json& object, std::string_view key) {
    const json::Json& value = json::member(object, key);
    try {
        return decodeIndex(value);
    } catch (const json::DecodeError& e) {
        // The key is put in front of the message, so a failure names its field, e.g. "active:
        // ...".
        throw json::DecodeError(std::string(key) + ": " + e.what());
    }
}

std::optional<int> optionalIndex(const json::Json& object, std::string_view key) {
    // The member is wrapped in Json again only to go through decodeIndex's clamping; an absent
    // member gives nothing.
    if (const auto wide = json::optional<std::int64_t>(object, key)) {
        return decodeIndex(json::Json(*wide));
    }
    return std::nullopt;
}

bool validIndex(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// A split kept on load names two distinct tabs; anything else would only reach the engine to be ignored.
bool splitFits(const SavedSplit& split, int active, std::size_t count) {
    // An absent left stands for the active tab, so with active 2 and right 2 the split names one
    // tab twice and is rejected.
    const int left = split.left.value_or(active);
    return validIndex(split.right, count) && validIndex(left, count) && left != split.right;
}

} // namespace

SavedTab::SavedTab(std::string bundleID, std::string title, Rect original, Size size,
                   std::optional<std::int32_t> pid, std::optional<std::uint32_t> windowID,
                   std::optional<TabMark> mark, std::optional<std::string> document)
    : bundleID(std::move(bundleID)), title(std::move(title)), original(original), size(size), pid(pid),
      windowID(windowID), mark(std::move(mark)), document(std::move(document)) {}

SavedTab SavedTab::hidingTitle(const std::string& salt) const {
    if (title.empty()) {
        return *this;
    }
    SavedTab copy = *this;
    // Both hashes use the same salt; matching compares them with live titles hashed under the
    // caller's salt.
    copy.titleHash = core::titleHash(title, salt);
    const std::string normalized = normalizedTitle(title);
    if (normalized.empty()) {
        copy.normalizedHash = std::string();
    } else if (normalized == title) {
        // Leaving this absent makes matching fall back to titleHash for the normalised pass.
        copy.normalizedHash = std::nullopt;
    } else {
        copy.normalizedHash = core::titleHash(normalized, salt);
    }
    copy.title.clear();
    return copy;
}

SavedGroup SavedGroup::keepingDocuments(const std::vector<bool>& keep) const {
    SavedGroup copy = *this;
    for (std::size_t i = 0; i < copy.tabs.size(); ++i) {
        // Tabs past the end of keep also lose their document, so an empty keep clears every
        // document.
        if (i >= keep.size() || !keep[i]) {
            copy.tabs[i].document.reset();
        }
    }
    return copy;
}

json::Json encode(const SavedTab& tab) {
    json::Json out = json::Json::object();
    out["bundleID"] = tab.bundleID;
    out["title"] = tab.title;
    out["original"] = json::encode(tab.original);
    out["size"] = json::encode(tab.size);
    json::putOptional(out, "pid", tab.pid);
    json::putOptional(out, "windowID", tab.windowID);
    json::putOptional(out, "mark", tab.mark);
    json::putOptional(out, "document", tab.document);
    json::putOptional(out, "titleHash", tab.titleHash);
    json::putOptional(out, "normalizedHash", tab.normalizedHash);
    return out;
}

void decode(const json::Json& j, SavedTab& out) {
    // Decoding into a local and moving it at the end leaves out untouched when a required member
    // throws; the hashes are not constructor parameters, so they are set afterwards.
    SavedTab tab(json::required<std::string>(j, "bundleID"), json::required<std::string>(j, "title"),
                 json::required<Rect>(j, "original"), json::required<Size>(j, "size"),
                 json::optional<std::int32_t>(j, "pid"), json::optional<std::uint32_t>(j, "windowID"),
                 json::optional<TabMark>(j, "mark"), json::optional<std::string>(j, "document"));
    tab.titleHash = json::optional<std::string>(j, "titleHash");
    tab.normalizedHash = json::optional<std::string>(j, "normalizedHash");
    out = std::move(tab);
}

json::Json encode(const SavedSplit& split) {
    return encodeSplit(split);
}

void decode(const json::Json& j, SavedSplit& out) {
    out = SavedSplit(optionalIndex(j, "left"), requiredIndex(j, "right"), json::required<Size>(j, "size"),
                     json::optional<double>(j, "ratio"), json::optional<bool>(j, "rows"));
}

json::Json encode(const SavedGroup& group) {
    json::Json out = json::Json::object();
    out["tabs"] = json::encodeArray(group.tabs);
    out["active"] = group.active;
    json::putOptional(out, "split", group.split);
    return out;
}

void decode(const json::Json& j, SavedGroup& out) {
    // The range of active is not checked here; sanitized does that.
    out = SavedGroup(json::decodeArray<SavedTab>(json::member(j, "tabs")), requiredIndex(j, "active"),
                     json::optional<SavedSplit>(j, "split"));
}

std::optional<SavedGroup> sanitized(const SavedGroup& group) {
    SavedGroup copy = group;
    copy.tabs.clear();
    std::optional<int> activeAmongKept;
    // The active tab's new position is counted among kept tabs: with tabs 0 to 3, active 2 and tab
    // 1 dropped, activeAmongKept becomes 1.
    for (std::size_t i = 0; i < group.tabs.size(); ++i) {
        const SavedTab& tab = group.tabs[i];
        if (!sane(tab.original) || !sane(tab.size)) {
            continue;
        }
        if (static_cast<int>(i) == group.active) {
            activeAmongKept = static_cast<int>(copy.tabs.size());
        }
        copy.tabs.push_back(tab);
    }
    if (copy.tabs.empty()) {
        return std::nullopt;
    }
    // Once any tab is gone, the split's indices point at old positions, so the split is removed
    // rather than renumbered; active falls back to 0 if the active tab itself was dropped.
    if (copy.tabs.size() != group.tabs.size()) {
        copy.active = activeAmongKept.value_or(0);
        copy.split.reset();
    } else if (copy.split && (!sane(copy.split->size) || (copy.split->ratio && !sane(*copy.split->ratio)))) {
        copy.split.reset();
    }
    // Indices that do not fit the tabs are repaired here rather than left to every consumer; the split is
    // judged against the active tab as stored, so a split that relied on an invalid active goes too.
    if (copy.split && !splitFits(*copy.split, copy.active, copy.tabs.size())) {
        copy.split.reset();
    }
    if (!validIndex(copy.active, copy.tabs.size())) {
        copy.active = 0;
    }
    return copy;
}

std::vector<SavedGroup> savedGroups(const std::vector<TabGroup>& groups) {
    std::vector<SavedGroup> out;
    out.reserve(groups.size());
    for (const auto& group : groups) {
        SavedGroup saved;
        for (const auto& tab : group.tabs) {
            // No document is passed, so live groups are stored without one.
            saved.tabs.emplace_back(tab.bundleID, tab.title, tab.original, tab.size, tab.pid, tab.windowID,
                                    tab.mark);
        }
        saved.active = group.active;
        // A split is stored only when it is not broken and pairTabs resolves both panes, with left
        // stored as pairTabs gives it.
        if (group.split && !group.splitBroken()) {
            if (const auto pair = group.pairTabs()) {
                saved.split = SavedSplit(pair->left, pair->right, group.split->size, group.split->ratio,
                                         group.split->rows);
            }
        }
        out.push_back(std::move(saved));
    }
    return out;
}

} // namespace corvane::core
