/*
 * Declares the text-to-number readers and Words, which sorts one command's arguments into
 * positional words, value options and flags, using the option lists a Spec supplies. Every failure
 * to read is thrown as UsageError.
 */
#pragma once

// The words of a ctl command line and the numbers in them; UsageError for what does not read.
#include "desk/Ctl.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::desk {

double number(const std::string& text);
std::int64_t integer(const std::string& text);
// `count` comma-separated numbers.
std::vector<double> numberList(const std::string& text, std::size_t count);

// The words of one command: positional arguments in order, options by name.
class Words {
public:
    Words(std::vector<std::string> words, std::vector<std::string> valueOptions,
          std::vector<std::string> flagOptions) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            // A word counts as an option only if it is longer than two characters and starts with
            // --. So -5 and a bare -- stay positional.
            if (w.size() > 2 && w.rfind("--", 0) == 0) {
                if (std::find(flagOptions.begin(), flagOptions.end(), w) != flagOptions.end()) {
                    flags_.insert(w);
                } else if (std::find(valueOptions.begin(), valueOptions.end(), w) != valueOptions.end()) {
                    if (i + 1 >= words.size()) {
                        throw UsageError(w + " needs a value");
                    }
                    // The next word is taken as the value even if it starts with --. When an
                    // option is repeated, its last value is kept.
                    options_[w] = words[++i];
                } else {
                    throw UsageError("unknown option " + w);
                }
            } else {
                positional_.push_back(w);
            }
        }
    }
    void expect(std::size_t count) const {
        if (positional_.size() != count) {
            throw UsageError("expected " + std::to_string(count) + " argument(s)");
        }
    }
    std::size_t count() const { return positional_.size(); }
    // vector::at throws std::out_of_range rather than UsageError for a missing index, which is why
    // each build calls expect before using at.
    const std::string& at(std::size_t i) const { return positional_.at(i); }
    double num(std::size_t i) const { return number(at(i)); }
    std::int64_t whole(std::size_t i) const { return integer(at(i)); }
    std::optional<std::string> option(const std::string& name) const {
        auto it = options_.find(name);
        return it == options_.end() ? std::nullopt : std::optional(it->second);
    }
    bool flag(const std::string& name) const { return flags_.count(name) > 0; }

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
    std::set<std::string> flags_;
};

// Positional arguments i and i + 1 as a point.
platform::desk::Json point(const Words& w, std::size_t i);

} // namespace corvane::desk
