#pragma once

namespace corvane::app {

// The hidden main menu: one untitled item holding the untitled Edit menu, whose seven items give
// Corvane's own windows and text fields the standard editing keys (⌘W, ⌘Z, ⇧⌘Z, ⌘X, ⌘C, ⌘V, ⌘A).
void installEditMenu();

} // namespace corvane::app
