/*
 * Judges one front-to-back window snapshot against a probe of a tab switch. It keeps only shown
 * windows (layer 0, alpha above 0), finds the group's tabs among them and takes the frontmost tab
 * as the top. It then compares the positions of the top tab, the bar and the foreign windows,
 * meaning those neither of the zarnPID process nor in the group. Foreign window order is compared
 * with a baseline that othersOrder took from an earlier snapshot. Each issue's text serves as its
 * stored name, and the text's prefix separates notes from faults.
 */
#include "core/decide/OnScreenCheck.h"

#include "core/common/StringEnum.h"

#include <algorithm>
#include <cmath>

namespace corvane::core {

namespace {

// How far a hidden tab may reach past the shown tab, and how far the bar may sit off it, in points.
constexpr double pokeSlack = 0.5;
constexpr double barSlack = 1.0;
// isWrong reads the note or fault split from this prefix, so every note's text must start with it
// and no fault's text may.
constexpr std::string_view notePrefix = "참고";

bool isShown(const Win& w) {
    return w.layer == 0 && w.alpha > 0;
}

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool isForeign(const Win& w, const Probe& probe) {
    return w.pid != probe.zarnPID && !contains(probe.group, w.id);
}

// Whether `inner` lies wholly inside `outer`, as the platform's rectangle test decides: an empty or
// not-a-number rectangle is inside nothing.
bool containsRect(const Rect& outer, const Rect& inner) {
    if (outer.isEmpty() || inner.isEmpty()) {
        return false;
    }
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// Standardizing first makes a negative width or height still grow outward; a rect 10 wide grown by
// 0.5 becomes 11 wide, starting half a point further left.
Rect grown(const Rect& r, double by) {
    const Rect s = r.standardized();
    return Rect{s.x() - by, s.y() - by, s.width() + 2 * by, s.height() + 2 * by};
}

// The ids of `ids` that `others` also holds, in the order of `ids`.
std::vector<std::uint32_t> keptIn(const std::vector<std::uint32_t>& ids,
                                  const std::vector<std::uint32_t>& others) {
    std::vector<std::uint32_t> out;
    std::copy_if(ids.begin(), ids.end(), std::back_inserter(out),
                 [&](std::uint32_t id) { return contains(others, id); });
    return out;
}

} // namespace

std::string toString(Issue issue) {
    switch (issue) {
    case Issue::missing:
        return "탭 창 사라짐";
    case Issue::wrongTop:
        return "엉뚱한 탭이 맨 위";
    case Issue::intruder:
        return "묶음 밖 창이 묶음 위로";
    case Issue::poke:
        return "숨은 탭 삐져나옴";
    case Issue::barCovered:
        return "탭 막대 가려짐";
    case Issue::barMissing:
        return "탭 막대 없음";
    case Issue::othersReordered:
        return "묶음 밖 창 순서 바뀜";
    case Issue::barFloats:
        return "탭 막대만 묶음을 덮은 창 위에 뜸";
    case Issue::barLow:
        return "참고: 탭 막대가 보이는 탭보다 아래 깊이";
    case Issue::oldResized:
        return "참고: 보이던 탭이 줄어든 채 보임";
    case Issue::barMisaligned:
        return "참고: 막대 폭 · 자리가 맨 위 탭과 다름";
    }
    return {};
}

std::optional<Issue> issueFromString(std::string_view text) {
    return caseNamed(allIssues, text);
}

bool isWrong(Issue issue) {
    return !toString(issue).starts_with(notePrefix);
}

std::vector<std::uint32_t> othersOrder(const std::vector<Win>& snapshot, const Probe& probe) {
    std::vector<std::uint32_t> out;
    for (const Win& w : snapshot) {
        if (isShown(w) && isForeign(w, probe)) {
            out.push_back(w.id);
        }
    }
    return out;
}

std::set<Issue> issues(const std::vector<Win>& snapshot, const Probe& probe,
                       const std::vector<std::uint32_t>& baselineOthers) {
    std::set<Issue> found;
    std::vector<Win> shown;
    std::copy_if(snapshot.begin(), snapshot.end(), std::back_inserter(shown), isShown);

    std::vector<std::size_t> tabs; // positions among the shown windows
    for (std::size_t j = 0; j < shown.size(); ++j) {
        if (contains(probe.group, shown[j].id)) {
            tabs.push_back(j);
        }
    }
    // Tabs are counted among shown windows only, so a tab present but hidden or off layer 0 also
    // counts as missing.
    if (tabs.size() < probe.group.size()) {
        found.insert(Issue::missing);
    }

    // Only a change in the relative order of windows present both then and now counts.
    const auto now = othersOrder(snapshot, probe);
    // Each side keeps only ids present in both lists, so opened or closed windows are ignored. For
    // example, baseline [A,B,C] and now [B,D,A] reduce to [B,A] and [A,B], which differ, so this
    // flags a reorder.
    if (keptIn(now, baselineOthers) != keptIn(baselineOthers, now)) {
        found.insert(Issue::othersReordered);
    }

    // With no shown tab there is no top to measure, so every check below relies on at least one
    // tab.
    if (tabs.empty()) {
        return found;
    }
    const std::size_t i = tabs.front();
    const Win& top = shown[i];
    // The old tab on top is accepted with only its size checked against oldSize; any tab other
    // than old or new_ on top is wrong.
    if (top.id == probe.old) {
        if (top.rect.size.width != probe.oldSize.width || top.rect.size.height != probe.oldSize.height) {
            found.insert(Issue::oldResized);
        }
    } else if (top.id != probe.new_) {
        found.insert(Issue::wrongTop);
    }

    // Every other shown tab must lie inside the top tab grown by half a point per side; an empty
    // or NaN rect fails containsRect and so counts as poking out.
    const Rect topBounds = grown(top.rect, pokeSlack);
    for (auto it = tabs.begin() + 1; it != tabs.end(); ++it) {
        if (!containsRect(topBounds, shown[*it].rect)) {
            found.insert(Issue::poke);
        }
    }

    std::optional<Rect> barFrame;
    // With a bar asked for but not shown, barMissing is found and barFrame stays empty, so every
    // bar-based check below is skipped.
    std::size_t c = shown.size(); // with no bar, behind every shown window
    if (probe.bar) {
        const auto bar =
            std::find_if(shown.begin(), shown.end(), [&](const Win& w) { return w.id == *probe.bar; });
        if (bar == shown.end()) {
            found.insert(Issue::barMissing);
        } else {
            barFrame = bar->rect;
            c = static_cast<std::size_t>(bar - shown.begin());
        }
    }

    for (std::size_t j = 0; j < shown.size(); ++j) {
        const Win& w = shown[j];
        if (!isForeign(w, probe)) {
            continue;
        }
        const bool overTop = w.rect.intersects(top.rect);
        const bool overBar = barFrame && w.rect.intersects(*barFrame);
        // Positions run front to back: i is the top tab and c the bar, so j < i is a foreign
        // window in front of the top tab overlapping it or the bar.
        if (j < i && (overTop || overBar)) {
            found.insert(Issue::intruder);
        }
        if (barFrame && j < c && overBar) {
            found.insert(Issue::barCovered);
        }
        // A foreign window behind the bar but in front of the top tab, overlapping the top, leaves
        // the bar showing above a window that covers the group.
        if (c < j && j < i && overTop) {
            found.insert(Issue::barFloats);
        }
        // A foreign window between the top tab and the bar shows the bar sits behind the top tab.
        if (barFrame && i < j && j < c) {
            found.insert(Issue::barLow);
        }
    }

    if (barFrame) {
        const Rect& b = *barFrame;
        const Rect& t = top.rect;
        // Written so that a not-a-number edge also counts as misaligned.
        const bool aligned = std::abs(b.minX() - t.minX()) <= barSlack &&
                             std::abs(std::abs(b.width()) - std::abs(t.width())) <= barSlack &&
                             std::abs(b.maxY() - t.minY()) <= barSlack;
        if (!aligned) {
            found.insert(Issue::barMisaligned);
        }
    }
    return found;
}

} // namespace corvane::core
