#pragma once

#include "core/windowserver/WindowListEntry.h"
#include "platform/base/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A diagnostic judgement of one window-server snapshot against what a tab switch should leave on screen.
// Pure values: no window-server calls, no state, no logging.
namespace corvane::core {

// What the switch was meant to do.
struct Probe {
    std::vector<std::uint32_t> group; // window numbers of all tabs of the group
    std::uint32_t old = 0;            // the tab shown before the switch
    std::uint32_t new_ = 0;           // the tab the switch shows
    std::optional<std::uint32_t> bar; // the group's tab bar; none when there is no bar to judge
    std::int32_t zarnPID = 0;         // Corvane's own process: its windows are never foreign
    Size oldSize;                     // the size of `old` before the switch
};

// A finding. The stored text of each is its fixed Korean description.
enum class Issue {
    missing,
    wrongTop,
    intruder,
    poke,
    barCovered,
    barMissing,
    othersReordered,
    barFloats,
    barLow,
    oldResized,
    barMisaligned,
};

inline constexpr std::array<Issue, 11> allIssues{
    Issue::missing,    Issue::wrongTop,   Issue::intruder,        Issue::poke,
    Issue::barCovered, Issue::barMissing, Issue::othersReordered, Issue::barFloats,
    Issue::barLow,     Issue::oldResized, Issue::barMisaligned,
};

std::string toString(Issue issue);
// Exact match of the Korean text.
std::optional<Issue> issueFromString(std::string_view text);
// A fault, as opposed to a note (the texts that begin with "참고").
bool isWrong(Issue issue);

// The findings for a snapshot (front to back) and a probe; `baselineOthers` is `othersOrder` of an
// earlier snapshot.
std::set<Issue> issues(const std::vector<Win>& snapshot, const Probe& probe,
                       const std::vector<std::uint32_t>& baselineOthers);

// The ids of the snapshot's shown windows that belong neither to Corvane nor to the group, front to back.
std::vector<std::uint32_t> othersOrder(const std::vector<Win>& snapshot, const Probe& probe);

} // namespace corvane::core
