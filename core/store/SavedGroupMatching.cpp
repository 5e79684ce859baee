#include "core/store/SavedGroupMatching.h"

#include "core/text/TitleHash.h"
#include "core/text/Unicode.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace corvane::core {

namespace {

// A restored tab keeps its saved size while its window is within this of the saved frame's size.
constexpr double savedSizeTolerance = 1.0; // points
constexpr std::size_t minRestoredTabs = 2;

struct WindowHashes {
    std::string title;
    std::string normalized;
};

using HashTable = std::unordered_map<std::uint32_t, WindowHashes>;
using Test = std::function<bool(const SavedTab&, const LiveWindow&, const WindowHashes*)>;

// Titles compare as text: canonically equivalent forms are equal.
bool sameText(const std::string& a, const std::string& b) {
    return unicode::canonicallyEqual(a, b);
}

std::vector<Test> passes(bool sameBoot, const std::set<std::uint32_t>& loose) {
    return {
        // Same window, only while the boot that saved it lasts.
        [sameBoot](const SavedTab& tab, const LiveWindow& w, const WindowHashes*) {
            return sameBoot && tab.pid && tab.windowID && *tab.pid == w.pid && *tab.windowID == w.windowID;
        },
        // Same document.
        [](const SavedTab& tab, const LiveWindow& w, const WindowHashes*) {
            return tab.document && w.document && *tab.document == *w.document;
        },
        // Same title, in plain text or hashed.
        [](const SavedTab& tab, const LiveWindow& w, const WindowHashes* hashes) {
            if (!tab.title.empty() && sameText(tab.title, w.title)) {
                return true;
            }
            return tab.titleHash && hashes && hashes->title == *tab.titleHash;
        },
        // Same normalised title; an empty normalised hash never matches.
        [](const SavedTab& tab, const LiveWindow& w, const WindowHashes* hashes) {
            if (const std::string n = normalizedTitle(tab.title);
                !n.empty() && sameText(n, normalizedTitle(w.title))) {
                return true;
            }
            const std::optional<std::string>& h = tab.normalizedHash ? tab.normalizedHash : tab.titleHash;
            return h && !h->empty() && hashes && hashes->normalized == *h;
        },
        // A window that appeared while waiting, unless both name documents.
        [&loose](const SavedTab& tab, const LiveWindow& w, const WindowHashes*) {
            return loose.contains(w.windowID) && !(tab.document && w.document);
        },
    };
}

int positionOf(const std::vector<std::pair<int, LiveWindow>>& pairs, int tabIndex) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first == tabIndex) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool closeTo(double a, double b) {
    return std::abs(a - b) <= savedSizeTolerance;
}

} // namespace

std::vector<std::vector<std::optional<LiveWindow>>>
matchTabs(const std::vector<SavedGroup>& saved, const std::vector<LiveWindow>& live, bool sameBoot,
          const std::set<std::uint32_t>& loose, const std::optional<std::string>& salt) {
    std::vector<LiveWindow> windows = live;
    std::stable_sort(windows.begin(), windows.end(), [](const LiveWindow& a, const LiveWindow& b) {
        if (a.appOrder != b.appOrder) {
            return a.appOrder < b.appOrder;
        }
        if (a.pid != b.pid) {
            return a.pid < b.pid;
        }
        return a.windowID < b.windowID;
    });

    // Each window is hashed once per call, before any pass.
    HashTable hashes;
    if (salt) {
        for (const auto& w : windows) {
            if (!hashes.contains(w.windowID)) {
                hashes.emplace(w.windowID, WindowHashes{titleHash(w.title, *salt),
                                                        titleHash(normalizedTitle(w.title), *salt)});
            }
        }
    }

    std::vector<std::vector<std::optional<LiveWindow>>> matches;
    matches.reserve(saved.size());
    for (const auto& group : saved) {
        matches.emplace_back(group.tabs.size());
    }
    std::set<std::uint32_t> used;
    for (const Test& test : passes(sameBoot, loose)) {
        for (std::size_t g = 0; g < saved.size(); ++g) {
            for (std::size_t t = 0; t < saved[g].tabs.size(); ++t) {
                if (matches[g][t]) {
                    continue;
                }
                const SavedTab& tab = saved[g].tabs[t];
                for (const auto& w : windows) {
                    if (used.contains(w.windowID) || w.bundleID != tab.bundleID) {
                        continue;
                    }
                    const auto found = hashes.find(w.windowID);
                    if (test(tab, w, found == hashes.end() ? nullptr : &found->second)) {
                        matches[g][t] = w;
                        used.insert(w.windowID);
                        break;
                    }
                }
            }
        }
    }
    return matches;
}

std::vector<RestoredGroup> restoreGroups(const std::vector<SavedGroup>& saved,
                                         const std::vector<LiveWindow>& live, bool sameBoot,
                                         const std::set<std::uint32_t>& loose,
                                         const std::optional<std::string>& salt) {
    const auto matches = matchTabs(saved, live, sameBoot, loose, salt);
    std::vector<RestoredGroup> out;
    for (std::size_t g = 0; g < saved.size(); ++g) {
        const SavedGroup& group = saved[g];
        std::vector<std::pair<int, LiveWindow>> pairs;
        for (std::size_t t = 0; t < matches[g].size(); ++t) {
            if (matches[g][t]) {
                pairs.emplace_back(static_cast<int>(t), *matches[g][t]);
            }
        }
        if (pairs.size() < minRestoredTabs) {
            continue;
        }
        RestoredGroup restored;
        restored.saved = static_cast<int>(g);
        for (const auto& [index, window] : pairs) {
            const SavedTab& tab = group.tabs[static_cast<std::size_t>(index)];
            const Rect now = window.rect.standardized();
            const Rect then = tab.original.standardized();
            const bool kept = closeTo(now.width(), then.width()) && closeTo(now.height(), then.height());
            restored.tabs.push_back(
                RestoredTab{window, window.rect, kept ? tab.size : window.rect.size, index});
        }
        restored.active = std::max(positionOf(pairs, group.active), 0);
        if (group.split) {
            const int left = positionOf(pairs, group.split->left.value_or(group.active));
            const int right = positionOf(pairs, group.split->right);
            if (left >= 0 && right >= 0) {
                restored.split =
                    SavedSplit(left, right, group.split->size, group.split->ratio, group.split->rows);
            }
        }
        out.push_back(std::move(restored));
    }
    return out;
}

} // namespace corvane::core
