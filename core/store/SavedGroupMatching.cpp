/*
 * Matches stored tabs to live windows and rebuilds the groups for which enough windows were found.
 * matchTabs runs five passes, from the strictest evidence to the loosest. Each pass visits every
 * unmatched tab of every group in order, tries only windows of the same application in a fixed
 * sort order, and takes the first window whose number is not yet used. A window number is
 * therefore claimed at most once across all groups. Candidates holds that order and makes title
 * forms and salted hashes only when a pass first asks for them. restoreGroups keeps groups with at
 * least two matched tabs, renumbers active and split to positions among the matched tabs, and
 * keeps a tab's saved size only while its window still has the saved frame's size.
 */
#include "core/store/SavedGroupMatching.h"

#include "core/text/TitleHash.h"
#include "core/text/Unicode.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace corvane::core {

namespace {

// A restored tab keeps its saved size while its window is within this of the saved frame's size.
constexpr double savedSizeTolerance = 1.0; // points
// A group is rebuilt only when at least this many of its tabs found a window.
constexpr std::size_t minRestoredTabs = 2;

// The five passes, from the strictest evidence to the loosest.
enum class Pass { sameWindow, sameDocument, sameTitle, sameNormalizedTitle, looseWindow };
// The order matters: a tab matched in an earlier pass is skipped in later ones, and its window
// leaves the pool, so strong evidence claims windows before title matches can.
constexpr Pass allPasses[] = {Pass::sameWindow, Pass::sameDocument, Pass::sameTitle,
                              Pass::sameNormalizedTitle, Pass::looseWindow};

// A text and its canonical decomposition, made once: titles compare as text, so canonically equivalent
// forms are equal.
struct Text {
    std::string text;
    std::string decomposed;

    explicit Text(std::string t) : text(std::move(t)), decomposed(unicode::nfd(text)) {}
    // The raw texts are compared first; the decompositions make a precomposed "é" equal to "e"
    // followed by a combining accent.
    bool sameAs(const Text& other) const { return text == other.text || decomposed == other.decomposed; }
};

// The forms of a title the passes compare, each made when first asked for.
class TitleForms {
public:
    explicit TitleForms(const std::string& title) : title_(title) {}
    const Text& plain() {
        if (!plain_) {
            plain_.emplace(title_);
        }
        return *plain_;
    }
    const Text& normalized() {
        if (!normalized_) {
            normalized_.emplace(normalizedTitle(title_));
        }
        return *normalized_;
    }

private:
    // Only a reference is held, so the title must outlive this object; matchTabs builds these from
    // saved tabs and windows that live through the call.
    const std::string& title_;
    std::optional<Text> plain_;
    std::optional<Text> normalized_;
};

struct WindowHashes {
    std::optional<std::string> title;
    std::optional<std::string> normalized;
};

// The live windows in matching order, by application, with the forms and hashes of their titles made
// when first needed.
class Candidates {
public:
    Candidates(const std::vector<LiveWindow>& live, const std::optional<std::string>& salt) : salt_(salt) {
        order_.resize(live.size());
        for (std::size_t i = 0; i < live.size(); ++i) {
            order_[i] = &live[i];
        }
        // Sorting by appOrder, then pid, then window number makes the matching order independent
        // of the order the caller passes; exact ties keep their input order.
        std::stable_sort(order_.begin(), order_.end(), [](const LiveWindow* a, const LiveWindow* b) {
            if (a->appOrder != b->appOrder) {
                return a->appOrder < b->appOrder;
            }
            if (a->pid != b->pid) {
                return a->pid < b->pid;
            }
            return a->windowID < b->windowID;
        });
        forms_.reserve(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            forms_.emplace_back(order_[i]->title);
            // Indices are appended in sorted order, so ofApp yields each application's windows in
            // matching order.
            byApp_[order_[i]->bundleID].push_back(i);
            // A window number seen twice takes the hashes of its first window.
            hashOwner_.emplace(order_[i]->windowID, i);
        }
    }
    const std::vector<std::size_t>& ofApp(const std::string& bundleID) const {
        // The static empty list lets ofApp return a reference for an application with no windows.
        static const std::vector<std::size_t> none;
        const auto found = byApp_.find(bundleID);
        return found == byApp_.end() ? none : found->second;
    }
    const LiveWindow& at(std::size_t i) const { return *order_[i]; }
    TitleForms& forms(std::size_t i) { return forms_[i]; }
    bool hashed() const { return salt_.has_value(); }
    const std::string& titleHash(std::size_t i) {
        // Hashes are cached per window number under its first window, so two entries sharing a
        // number share one hash made from the first window's title.
        const std::size_t owner = hashOwner_.at(order_[i]->windowID);
        WindowHashes& h = hashes_[owner];
        if (!h.title) {
            // Only reached after hashed() is checked, so the salt is present.
            h.title = core::titleHash(order_[owner]->title, *salt_);
        }
        return *h.title;
    }
    const std::string& normalizedHash(std::size_t i) {
        const std::size_t owner = hashOwner_.at(order_[i]->windowID);
        WindowHashes& h = hashes_[owner];
        if (!h.normalized) {
            h.normalized = core::titleHash(normalizedTitle(order_[owner]->title), *salt_);
        }
        return *h.normalized;
    }

private:
    // A reference to the caller's salt, which must outlive this object.
    const std::optional<std::string>& salt_;
    // The caller's windows, in matching order.
    std::vector<const LiveWindow*> order_;
    std::vector<TitleForms> forms_;
    std::unordered_map<std::string, std::vector<std::size_t>> byApp_;
    std::unordered_map<std::uint32_t, std::size_t> hashOwner_;
    std::unordered_map<std::size_t, WindowHashes> hashes_;
};

// Whether the pass can match the tab to any window at all, before looking at one.
bool passApplies(Pass pass, const SavedTab& tab, bool sameBoot, const std::set<std::uint32_t>& loose) {
    switch (pass) {
    case Pass::sameWindow:
        // A process identifier and window number only name a window within the boot they were
        // saved in.
        return sameBoot && tab.pid && tab.windowID;
    case Pass::sameDocument:
        return tab.document.has_value();
    case Pass::looseWindow:
        return !loose.empty();
    default:
        return true;
    }
}

bool matches(Pass pass, const SavedTab& tab, TitleForms& tabForms, Candidates& candidates, std::size_t i,
             const std::set<std::uint32_t>& loose) {
    const LiveWindow& w = candidates.at(i);
    switch (pass) {
    case Pass::sameWindow:
        // passApplies has already checked that both values are present for this pass.
        return *tab.pid == w.pid && *tab.windowID == w.windowID;
    case Pass::sameDocument:
        return w.document && *tab.document == *w.document;
    case Pass::sameTitle:
        // Same title, in plain text or hashed.
        if (!tab.title.empty() && tabForms.plain().sameAs(candidates.forms(i).plain())) {
            return true;
        }
        // Lets a tab whose title was hidden still match by its salted hash.
        return tab.titleHash && candidates.hashed() && candidates.titleHash(i) == *tab.titleHash;
    case Pass::sameNormalizedTitle: {
        // An empty normalised title or hash never matches.
        if (const Text& n = tabForms.normalized();
            !n.text.empty() && n.sameAs(candidates.forms(i).normalized())) {
            return true;
        }
        // An absent normalizedHash means the normalised title equals the title, so titleHash
        // stands in; an empty one means nothing to match and is refused below.
        const std::optional<std::string>& h = tab.normalizedHash ? tab.normalizedHash : tab.titleHash;
        return h && !h->empty() && candidates.hashed() && candidates.normalizedHash(i) == *h;
    }
    case Pass::looseWindow:
        // A window that appeared while waiting, unless both name documents.
        return loose.contains(w.windowID) && !(tab.document && w.document);
    }
    return false;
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
    Candidates candidates(live, salt);
    std::vector<std::vector<std::optional<LiveWindow>>> found;
    std::vector<std::vector<TitleForms>> tabForms;
    found.reserve(saved.size());
    tabForms.reserve(saved.size());
    for (const auto& group : saved) {
        found.emplace_back(group.tabs.size());
        auto& forms = tabForms.emplace_back();
        forms.reserve(group.tabs.size());
        for (const auto& tab : group.tabs) {
            forms.emplace_back(tab.title);
        }
    }
    std::unordered_set<std::uint32_t> used;
    for (const Pass pass : allPasses) {
        for (std::size_t g = 0; g < saved.size(); ++g) {
            for (std::size_t t = 0; t < saved[g].tabs.size(); ++t) {
                const SavedTab& tab = saved[g].tabs[t];
                // Tabs matched in an earlier pass, or that this pass cannot match, are skipped.
                if (found[g][t] || !passApplies(pass, tab, sameBoot, loose)) {
                    continue;
                }
                for (const std::size_t i : candidates.ofApp(tab.bundleID)) {
                    const LiveWindow& w = candidates.at(i);
                    // Used window numbers are shared across all groups and passes.
                    if (used.contains(w.windowID)) {
                        continue;
                    }
                    if (matches(pass, tab, tabForms[g][t], candidates, i, loose)) {
                        found[g][t] = w;
                        used.insert(w.windowID);
                        // The first unused matching window in sort order wins; later windows are
                        // not tried.
                        break;
                    }
                }
            }
        }
    }
    return found;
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
        // Groups below the minimum are left out of the result entirely; restored.saved records
        // which stored group each entry came from.
        if (pairs.size() < minRestoredTabs) {
            continue;
        }
        RestoredGroup restored;
        restored.saved = static_cast<int>(g);
        for (const auto& [index, window] : pairs) {
            const SavedTab& tab = group.tabs[static_cast<std::size_t>(index)];
            const Rect now = window.rect.standardized();
            const Rect then = tab.original.standardized();
            // With a saved frame of 800 by 600, a window now 800.5 by 600 keeps the tab's saved
            // size, while one 820 wide takes its current size.
            const bool kept = closeTo(now.width(), then.width()) && closeTo(now.height(), then.height());
            restored.tabs.push_back(
                RestoredTab{window, window.rect, kept ? tab.size : window.rect.size, index});
        }
        // positionOf gives -1 when the active tab was not matched, so the first matched tab
        // becomes active.
        restored.active = std::max(positionOf(pairs, group.active), 0);
        if (group.split) {
            // Split panes are renumbered to positions among the matched tabs: with tabs 0, 2 and 3
            // matched, right 3 becomes 2; if either pane is unmatched, no split is restored.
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
