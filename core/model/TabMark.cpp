/*
 * Normalises a tab's user mark and converts it to and from JSON. tidy is built on tidyName, which
 * works on grapheme clusters: it joins the name's lines with single spaces, trims blanks at both
 * ends and keeps at most nameLimit characters. It then drops a false pin and returns nothing when
 * no field is left.
 */
#include "core/model/TabMark.h"

#include "core/text/Unicode.h"

#include <vector>

namespace corvane::core {

namespace {

bool isLineBreak(const std::string& character) {
    const std::u32string s = unicode::scalars(character);
    // Only the cluster's first scalar is tested, so a CR LF cluster counts as one break.
    return !s.empty() && unicode::isLineBreakScalar(s.front());
}

// A space separator or a horizontal tab standing alone as one character.
bool isBlank(const std::string& character) {
    const std::u32string s = unicode::scalars(character);
    return s.size() == 1 && (s.front() == U'\t' || unicode::isSpaceSeparator(s.front()));
}

// Consecutive breaks collapse, because an empty piece is never flushed: "a\n\nb" becomes "a b".
// Blanks next to a break are kept, so "a \n b" becomes "a" followed by three spaces and "b".
std::string tidyName(const std::string& name) {
    // Working on characters keeps a CR LF pair one break and never splits a character from its marks.
    const std::vector<std::string> characters = unicode::graphemes(name);
    std::vector<std::string> joined;
    std::vector<std::string> piece;
    auto flush = [&] {
        if (piece.empty()) {
            return;
        }
        if (!joined.empty()) {
            joined.emplace_back(" ");
        }
        joined.insert(joined.end(), piece.begin(), piece.end());
        piece.clear();
    };
    for (const auto& c : characters) {
        if (isLineBreak(c)) {
            flush();
        } else {
            piece.push_back(c);
        }
    }
    flush();

    std::size_t begin = 0;
    std::size_t end = joined.size();
    // Trimming runs on the joined characters, so blanks from the ends of the first and last lines
    // go, while the separators between lines stay.
    while (begin < end && isBlank(joined[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(joined[end - 1])) {
        --end;
    }
    std::string out;
    // The limit counts characters after the leading blanks are trimmed; a cut can end on a blank.
    for (std::size_t i = begin; i < end && i - begin < TabMark::nameLimit; ++i) {
        out += joined[i];
    }
    return out;
}

} // namespace

std::optional<TabMark> TabMark::tidy(const TabMark& mark) {
    TabMark out;
    if (mark.name) {
        std::string name = tidyName(*mark.name);
        // A name that tidies to nothing is dropped rather than stored empty.
        if (!name.empty()) {
            out.name = std::move(name);
        }
    }
    if (mark.pinned == true) {
        out.pinned = true;
    }
    out.color = mark.color;
    // A mark with only an unpinned or absent pin and no name or colour disappears entirely.
    if (!out.name && !out.color && !out.pinned) {
        return std::nullopt;
    }
    return out;
}

json::Json encode(const TabMark& mark) {
    json::Json j = json::Json::object();
    json::putOptional(j, "name", mark.name);
    json::putOptional(j, "color", mark.color);
    json::putOptional(j, "pinned", mark.pinned);
    return j;
}

void decode(const json::Json& j, TabMark& out) {
    // Each field is overwritten, so a key missing from the JSON clears whatever `out` held before.
    out.name = json::optional<std::string>(j, "name");
    out.color = json::optional<TabColor>(j, "color");
    out.pinned = json::optional<bool>(j, "pinned");
}

} // namespace corvane::core
