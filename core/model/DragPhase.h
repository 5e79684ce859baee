#pragma once

namespace corvane::core {

// The phases of a group dragged by its strip's background.
enum class DragPhase { began, changed, ended };

} // namespace corvane::core
