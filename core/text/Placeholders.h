#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The printf placeholders of the interface texts, shared by the formatter and the audit of the tables.
namespace corvane::core {

// One printf placeholder found in a text.
struct Placeholder {
    std::size_t position = 0;
    std::size_t length = 0;
    std::optional<std::size_t> argumentNumber; // the "n" of "%n$", counted from 1
    std::string spec;                          // flags, width, precision, length and conversion
    char conversion() const { return spec.back(); }
    bool isPercent() const { return conversion() == '%'; }
};

// Every placeholder of the text, "%%" included, in the order written.
std::vector<Placeholder> findPlaceholders(std::string_view text);

// The placeholder that takes each argument, by argument slot. Unlike the sorted list this tells a text
// whose arguments are swapped from one that takes them in order.
std::vector<std::string> argumentSignature(std::string_view text);

} // namespace corvane::core
