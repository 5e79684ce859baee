#pragma once

#include <QString>

#include <cstdint>

// The window server's virtual key codes (those of the usual keyboard layout) as Qt keys and text.
namespace platform::appkit {

struct QtKey {
    int key = 0; // Qt::Key; 0 for a code without a key here
    QString text;
};

QtKey qtKey(std::int64_t keyCode, bool shift);
// The virtual key code of a Qt key (the reverse, for tests and the viewer); -1 when none.
std::int64_t keyCodeOf(int qtKey);

} // namespace platform::appkit
