#pragma once

#include "ax/AXWindow.h"
#include "core/store/SavedState.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Putting grouped windows back to their frames from before grouping.
namespace corvane::ax {

// Moves every tab's window back and answers the state of the tabs that still wait (application missing,
// not answering, window not found). One line per tab is appended to `log`. `skip` holds applications
// known not to answer; the caller's set is left unchanged. Applications that did not answer now are added to
// `unanswered` when it is given.
core::SavedState restoreAll(const core::SavedState& state, const std::map<std::uint32_t, AXWindow>& cache,
                            std::set<std::int32_t> skip, std::vector<std::string>& log,
                            std::set<std::int32_t>* unanswered = nullptr);

// The frame moved and shrunk onto the usable area of the display it overlaps most (top-left coordinates).
corvane::Rect onScreen(const corvane::Rect& rect);

// "(x, y, width, height)", each number in its shortest exact decimal form with at least one decimal.
std::string describeFrame(const corvane::Rect& rect);

} // namespace corvane::ax
