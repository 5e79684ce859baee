#include "platform/desk/KeptEntries.h"

namespace platform::desk {

namespace {

// The number an entry is kept under; none for an entry without one (a malformed answer is passed on whole).
std::optional<cg::WindowNumber> numberOf(const cf::Value& entry) {
    const cf::Value* number = entry.find(cg::windowNumberKey);
    return number ? number->asUInt32() : std::nullopt;
}

bool same(const cf::Value& a, const cf::Value& b) {
    // The window server hands out the same dictionary while a window does not change.
    const cf::Dictionary* x = a.asDictionary();
    return (x && x == b.asDictionary()) || a == b;
}

} // namespace

void KeptEntries::keep(cg::WindowNumber number, const cf::Value& entry) {
    if (entries_.size() >= maxEntries && !entries_.count(number)) {
        entries_.clear();
    }
    entries_[number] = {entry, lists_};
}

void KeptEntries::forgetOthers() {
    std::erase_if(entries_, [this](const auto& kept) { return kept.second.lastList != lists_; });
}

Json KeptEntries::encode(const cf::Array& list, bool whole) {
    ++lists_;
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(list.size());
    for (const cf::Value& entry : list) {
        const auto number = numberOf(entry);
        if (!number) {
            out.push_back(entry.asDictionary() ? toJson(entry) : Json::array({toJson(entry)}));
            continue;
        }
        const auto kept = entries_.find(*number);
        if (kept != entries_.end() && same(kept->second.entry, entry)) {
            kept->second.lastList = lists_;
            out.push_back(*number);
            continue;
        }
        out.push_back(toJson(entry));
        keep(*number, entry);
    }
    if (whole) {
        forgetOthers();
    }
    return out;
}

cf::Array KeptEntries::decode(const Json& list, bool whole) {
    if (!list.is_array()) {
        throw WireError("a window list must be an array");
    }
    ++lists_;
    cf::Array out;
    out.reserve(list.size());
    for (const Json& item : list) {
        if (item.is_number_unsigned()) {
            const auto number = corvane::json::decodeAs<cg::WindowNumber>(item);
            const auto kept = entries_.find(number);
            if (kept == entries_.end()) {
                throw WireError("a kept window-list entry this client does not hold: " +
                                std::to_string(number));
            }
            kept->second.lastList = lists_;
            out.push_back(kept->second.entry);
            continue;
        }
        if (item.is_array() && item.size() == 1) {
            out.push_back(valueFromJson(item[0]));
            continue;
        }
        if (!item.is_object()) {
            throw WireError("a window-list entry must be a number, a dictionary or an array of one");
        }
        cf::Value entry = valueFromJson(item);
        if (const auto number = numberOf(entry)) {
            keep(*number, entry);
        }
        out.push_back(std::move(entry));
    }
    if (whole) {
        forgetOthers();
    }
    return out;
}

} // namespace platform::desk
