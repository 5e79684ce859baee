/*
 * Formats printf-style texts by walking findPlaceholders in order, copying the literal text
 * between placeholders and replacing each placeholder with its argument, rendered according to the
 * conversion character. Unnumbered placeholders take arguments in sequence and numbered ones pick
 * by number. A placeholder with no argument, or with an argument of a type it cannot render, is
 * copied as written. Only "%f" depends on the locale, through ICU's decimal separator, which is
 * looked up at most once per call.
 */
#include "core/text/TextFormat.h"

#include "core/text/Placeholders.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace corvane::core {

namespace {

std::string decimalSeparator(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    // forLanguageTag parses BCP 47 tags such as "pt-BR". Any ICU failure here or below falls back
    // to ".".
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(
        icu::StringPiece(locale.data(), static_cast<int32_t>(locale.size())), status);
    if (U_FAILURE(status)) {
        return ".";
    }
    const icu::DecimalFormatSymbols symbols(icuLocale, status);
    if (U_FAILURE(status)) {
        return ".";
    }
    std::string out;
    symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(out);
    return out.empty() ? "." : out;
}

std::string shortest(double value) {
    char buffer[64];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double, for example 0.1 -> "0.1"; 64 bytes holds any such text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Example: the spec ".2f" gives 2; "8f" has no dot, so the caller uses printf's default of 6.
std::optional<int> precisionOf(const std::string& spec) {
    const auto dot = spec.find('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    int precision = 0;
    std::from_chars(spec.data() + dot + 1, spec.data() + spec.size(), precision);
    return precision;
}

} // namespace

std::string formatText(std::string_view format, std::span<const L10nArgument> arguments,
                       std::string_view locale) {
    std::optional<std::string> separator; // looked up only when a number with decimals is written
    std::string out;
    std::size_t copied = 0;
    std::size_t next = 0;
    for (const Placeholder& placeholder : findPlaceholders(format)) {
        // `copied` is the end of the previous placeholder, so this appends the literal text before
        // the current one.
        out.append(format.substr(copied, placeholder.position - copied));
        copied = placeholder.position + placeholder.length;
        const std::string_view written = format.substr(placeholder.position, placeholder.length);
        if (placeholder.isPercent()) {
            out += '%';
            continue;
        }
        // "%2$@" takes arguments[1]. "%0$d" wraps to the largest size_t and so fails the bounds
        // check below.
        const std::size_t index = placeholder.argumentNumber ? *placeholder.argumentNumber - 1 : next++;
        if (index >= arguments.size()) {
            out.append(written);
            continue;
        }
        const L10nArgument& argument = arguments[index];
        switch (placeholder.conversion()) {
        case '@':
        case 's':
        case 'S':
            // A string conversion accepts every kind of argument: integers in decimal, doubles in
            // shortest form.
            if (const auto* text = std::get_if<std::string>(&argument)) {
                out += *text;
            } else if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
                out += std::to_string(*integer);
            } else {
                out += shortest(std::get<double>(argument));
            }
            break;
        case 'd':
        case 'D':
        case 'i':
        case 'u':
        case 'U':
            if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
                out += std::to_string(*integer);
            } else if (const auto* number = std::get_if<double>(&argument);
                       number != nullptr && std::isfinite(*number) &&
                       std::abs(*number) < static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
                out += std::to_string(static_cast<std::int64_t>(*number));
            } else {
                out.append(written);
            }
            break;
        case 'f':
        case 'F': {
            std::optional<double> number;
            if (const auto* value = std::get_if<double>(&argument)) {
                number = *value;
            } else if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
                number = static_cast<double>(*integer);
            }
            if (!number) {
                out.append(written);
                break;
            }
            if (!std::isfinite(*number)) {
                // Non-finite values are written in C style, with no locale involved.
                out += std::isnan(*number) ? "nan" : (*number < 0 ? "-inf" : "inf");
                break;
            }
            // 400 bytes holds the fixed form of the largest double (309 integer digits) plus a
            // moderate precision. When it does not fit, to_chars fails and the shortest form is
            // used instead.
            char buffer[400];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, *number, std::chars_format::fixed,
                              precisionOf(placeholder.spec).value_or(6));
            std::string digits =
                result.ec == std::errc{} ? std::string(buffer, result.ptr) : shortest(*number);
            // Example: 3.5 with "%.1f" for "de" gives "3.5" and then "3,5"; with "%.0f" there is
            // no dot and no lookup is made.
            if (const auto dot = digits.find('.'); dot != std::string::npos) {
                if (!separator) {
                    separator = decimalSeparator(locale);
                }
                digits.replace(dot, 1, *separator);
            }
            out += digits;
            break;
        }
        default:
            // Not a form the texts use: leave it as written rather than guess.
            out.append(written);
            break;
        }
    }
    // The text after the last placeholder; with no placeholders the whole format is copied.
    out.append(format.substr(copied));
    return out;
}

} // namespace corvane::core
