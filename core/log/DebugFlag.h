#pragma once

namespace corvane::core {

// The application's process-wide debug flag. The entry point sets it once before anything else runs;
// it is read-only afterwards. Until it is set it reads false.
bool debugFlag();

// Sets the flag. Only the first call takes effect; it returns whether this call did.
bool setDebugFlag(bool on);

} // namespace corvane::core
