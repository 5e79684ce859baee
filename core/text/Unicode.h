#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Unicode helpers on ICU. Text is UTF-8 throughout; invalid bytes read as U+FFFD.
namespace corvane::core::unicode {

// The Unicode scalars of the text.
std::u32string scalars(std::string_view utf8);
std::string utf8(std::u32string_view scalars);
std::string utf8(char32_t scalar);

// User-perceived characters (extended grapheme clusters), each as UTF-8.
std::vector<std::string> graphemes(std::string_view utf8);
std::size_t graphemeCount(std::string_view utf8);
// The first n user-perceived characters.
std::string graphemePrefix(std::string_view utf8, std::size_t n);

// Canonical composition and decomposition.
std::string nfc(std::string_view utf8);
std::string nfd(std::string_view utf8);
// Equality under canonical equivalence (a precomposed letter equals its decomposed form).
bool canonicallyEqual(std::string_view a, std::string_view b);

// Folds case, diacritics and character width, with no locale, for searching.
std::string foldForSearch(std::string_view utf8);
// Whether needle occurs in haystack when both are folded for searching. An empty needle occurs.
bool containsFolded(std::string_view haystack, std::string_view needle);

// General category tests and properties of one scalar.
bool isControl(char32_t c);         // Cc
bool isFormat(char32_t c);          // Cf
bool isSpaceSeparator(char32_t c);  // Zs
bool isWhiteSpace(char32_t c);      // White_Space property
bool isNumeric(char32_t c);         // Numeric_Type other than None
bool isLineBreakScalar(char32_t c); // U+000A..U+000D, U+0085, U+2028, U+2029

// The text without leading and trailing tabs and space separators (Zs); line breaks stay.
std::string trimmedBlanks(std::string_view utf8);

} // namespace corvane::core::unicode
