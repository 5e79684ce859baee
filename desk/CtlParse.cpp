// Reading a ctl command line: numbers, words and the command they name.
#include "desk/CtlParse.h"

#include "desk/CtlCommands.h"

#include <charconv>

namespace corvane::desk {

using namespace platform::desk;

// The whole text must parse. from_chars stops at the first character it cannot use, so the ptr !=
// end test rejects trailing text such as 12px; a leading + or blank also fails.
double number(const std::string& text) {
    double v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) {
        throw UsageError("not a number: \"" + text + "\"");
    }
    return v;
}

// This follows the same whole-text rule as number. A value beyond the 64-bit range produces an
// error code and so the same UsageError.
std::int64_t integer(const std::string& text) {
    std::int64_t v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) {
        throw UsageError("not a whole number: \"" + text + "\"");
    }
    return v;
}

// Splits the text on commas and parses each piece, so "1,2" with count 2 gives {1,2}. An empty
// text or a trailing comma yields an empty piece, which number rejects. A wrong count throws only
// after every piece has been parsed.
std::vector<double> numberList(const std::string& text, std::size_t count) {
    std::vector<double> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        out.push_back(
            number(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (out.size() != count) {
        throw UsageError("expected " + std::to_string(count) + " comma-separated numbers: \"" + text + "\"");
    }
    return out;
}

Json point(const Words& w, std::size_t i) {
    return Json{{"x", w.num(i)}, {"y", w.num(i + 1)}};
}

CtlCommand parseCtl(const std::vector<std::string>& args) {
    CtlCommand command;
    std::size_t i = 0;
    // These are options that come before the command word. Only --socket followed by a value is
    // known here, so any other word starting with --, or --socket as the last word, throws.
    while (i < args.size() && args[i].rfind("--", 0) == 0) {
        if (args[i] == "--socket" && i + 1 < args.size()) {
            command.socket = args[i + 1];
            i += 2;
        } else {
            throw UsageError("unknown option " + args[i]);
        }
    }
    if (i >= args.size()) {
        throw UsageError("which command?");
    }
    auto found = commands().find(args[i]);
    if (found == commands().end()) {
        throw UsageError("unknown command \"" + args[i] + "\"");
    }
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    // --socket may also follow the command.
    for (std::size_t k = 0; k + 1 < rest.size(); ++k) {
        // Only the first --socket that has a word after it is taken. Both words are removed, so
        // Words never sees them.
        if (rest[k] == "--socket") {
            command.socket = rest[k + 1];
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k),
                       rest.begin() + static_cast<std::ptrdiff_t>(k) + 2);
            break;
        }
    }
    const Spec& spec = found->second;
    // build may throw UsageError itself, and the Words built here lives only for this call.
    spec.build(Words(rest, spec.valueOptions, spec.flagOptions), command);
    // The request travels as JSON text, which holds UTF-8 only.
    try {
        (void)command.request.dump();
    } catch (const Json::type_error&) {
        // dump throws type_error on strings that are not valid UTF-8, and that error is turned
        // into a usage message here.
        throw UsageError("arguments must be UTF-8 text");
    }
    return command;
}

} // namespace corvane::desk
