#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::core {

// SHA-256 of the salt immediately followed by the text (UTF-8, no separator), as 64 lower-case
// hexadecimal digits. Window titles are kept only in this form in the session file.
std::string titleHash(std::string_view text, std::string_view salt);

// Bytes as lower-case hexadecimal digits, two per byte, in order (hashes and salts).
std::string lowerHex(const unsigned char* bytes, std::size_t count);

// The title without the marks applications decorate it with: unsaved-change bullets ("●", "•", "*"),
// a trailing "*", a leading unread counter such as "(3)", and an edited suffix after a dash ("— Edited",
// "- 편집됨", "— 編集済み"). May be empty.
std::string normalizedTitle(std::string_view title);

} // namespace corvane::core
