#pragma once

namespace corvane::app {

// The application writes its event log only in the masked form, window titles replaced, to its normal file.
inline constexpr bool fullLog = false;

} // namespace corvane::app
