#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace corvane::core {

// One format argument of a text: a text ("%@"), an integer ("%d") or a floating-point number ("%.1f").
using L10nArgument = std::variant<std::string, std::int64_t, double>;

// Formats a text printf-style: "%@" and "%s" take a text, "%d"/"%i"/"%u" an integer, "%f" a number written
// with the locale's decimal separator (locale given by a language raw value such as "de" or "pt-BR"); "%%"
// is a percent sign and "%n$" picks argument n. A placeholder without a fitting argument stays as written.
std::string formatText(std::string_view format, std::span<const L10nArgument> arguments,
                       std::string_view locale);

} // namespace corvane::core
