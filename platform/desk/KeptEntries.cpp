/*
 * Keeps, per connection, the window-list entries both ends already hold, keyed by window number,
 * and turns a list into its compact wire form (encode) or back (decode). Each encode or decode
 * call first raises lists_, and every entry the list carries is stamped with that count, whether
 * it is restamped in place or stored anew through keep. For a whole list, forgetOthers then drops
 * every entry the list did not stamp. The two maps stay equal only while both ends run the same
 * lists through encode and decode in the same order, because each end applies the same keep, clear
 * and forget steps.
 */
#include "platform/desk/KeptEntries.h"

namespace platform::desk {

namespace {

// The number an entry is kept under; none for an entry without one (a malformed answer is passed on whole).
std::optional<cg::WindowNumber> numberOf(const cf::Value& entry) {
    const cf::Value* number = entry.find(cg::windowNumberKey);
    // Yields none when the entry has no window-number member, or when asUInt32 gives none for it.
    // Such an entry is sent whole and never kept.
    return number ? number->asUInt32() : std::nullopt;
}

bool same(const cf::Value& a, const cf::Value& b) {
    // The window server hands out the same dictionary while a window does not change.
    const cf::Dictionary* x = a.asDictionary();
    // Pointer equality of the dictionaries is a fast path that skips the deep comparison. The `x
    // &&` stops two non-dictionaries from matching on two null pointers; those fall back to full
    // value equality.
    return (x && x == b.asDictionary()) || a == b;
}

// What changed from `before` to `after`, two dictionaries: [number, changed members, removed keys].
Json changes(cg::WindowNumber number, const cf::Dictionary& before, const cf::Dictionary& after) {
    cf::Dictionary changed;
    Json removed = Json::array();
    // A member counts as changed when it is new or its value differs. Example: before {a:1, b:2},
    // after {b:3, c:4} gives changed {b:3, c:4} and removed ["a"].
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || !(old->second == value)) {
            changed.emplace(key, value);
        }
    }
    for (const auto& [key, value] : before) {
        if (!after.count(key)) {
            removed.push_back(key);
        }
    }
    // The members go through toJson, so they travel tagged as {"d": {...}}; changed() below reads
    // them back with valueFromJson and requires a dictionary.
    return Json::array({number, toJson(cf::Value(std::move(changed))), std::move(removed)});
}

// The entry `changes` makes of `before`; WireError when they are not a dictionary's changes.
cf::Value changed(const cf::Value& before, const Json& changes) {
    const cf::Dictionary* old = before.asDictionary();
    const cf::Value members = valueFromJson(changes[1]);
    const cf::Dictionary* set = members.asDictionary();
    if (!old || !set || !changes[2].is_array()) {
        throw WireError("changes of a window-list entry must be a dictionary and a list of keys");
    }
    // Removals are applied first, then the changed members, so a key that appears in both lists
    // ends up set.
    cf::Dictionary after = *old;
    for (const Json& key : changes[2]) {
        if (!key.is_string()) {
            throw WireError("a removed key must be a string");
        }
        after.erase(key.get<std::string>());
    }
    for (const auto& [key, value] : *set) {
        after.insert_or_assign(key, value);
    }
    return after;
}

} // namespace

void KeptEntries::keep(cg::WindowNumber number, const cf::Value& entry) {
    // A full map meets a new number by starting afresh. Both ends call keep for the same entries
    // in the same order, so both clear at the same point, even in the middle of a list.
    if (entries_.size() >= maxEntries && !entries_.count(number)) {
        entries_.clear();
    }
    // The stamp of the current list is what makes forgetOthers keep this entry.
    entries_[number] = {entry, lists_};
}

void KeptEntries::forgetOthers() {
    // Keeps only the entries stamped by the list just carried; an entry from an earlier list that
    // this one did not mention is dropped.
    std::erase_if(entries_, [this](const auto& kept) { return kept.second.lastList != lists_; });
}

Json KeptEntries::encode(const cf::Array& list, bool whole) {
    // The new count has to exist before any entry of this list is stamped with it.
    ++lists_;
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(list.size());
    for (const cf::Value& entry : list) {
        const auto number = numberOf(entry);
        if (!number) {
            // Entries without a number are not kept. A dictionary goes as its tagged object.
            // Anything else is wrapped in an array of one, so decode cannot mistake it for a bare
            // number or a three-element change.
            out.push_back(entry.asDictionary() ? toJson(entry) : Json::array({toJson(entry)}));
            continue;
        }
        const auto kept = entries_.find(*number);
        if (kept != entries_.end() && same(kept->second.entry, entry)) {
            // Unchanged, so it goes as its bare number and is restamped to survive forgetOthers.
            kept->second.lastList = lists_;
            out.push_back(*number);
            continue;
        }
        // A delta is sent only against a kept dictionary; a new entry, or one whose kept form is
        // not a dictionary, goes in full.
        const cf::Dictionary* before = kept == entries_.end() ? nullptr : kept->second.entry.asDictionary();
        out.push_back(before ? changes(*number, *before, *entry.asDictionary()) : toJson(entry));
        // Stores what was sent, so the next list diffs against the client's copy.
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
        // A bare unsigned number or a three-element array refers to an entry this end must already
        // hold; item[0] carries the number in the array case.
        if (item.is_number_unsigned() || (item.is_array() && item.size() == 3)) {
            const auto number = corvane::json::decodeAs<cg::WindowNumber>(item.is_array() ? item[0] : item);
            const auto kept = entries_.find(number);
            if (kept == entries_.end()) {
                // Reaching this means the two ends' maps differ, and the list cannot be rebuilt.
                throw WireError("a kept window-list entry this client does not hold: " +
                                std::to_string(number));
            }
            if (item.is_array()) {
                // Applies the delta and keeps the result, which also restamps it, as encode did on
                // its side.
                cf::Value entry = changed(kept->second.entry, item);
                keep(number, entry);
                out.push_back(std::move(entry));
                continue;
            }
            kept->second.lastList = lists_;
            out.push_back(kept->second.entry);
            continue;
        }
        if (item.is_array() && item.size() == 1) {
            // A wrapped value, not a dictionary. It is never kept, matching encode.
            out.push_back(valueFromJson(item[0]));
            continue;
        }
        if (!item.is_object()) {
            throw WireError("a window-list entry must be a number, a dictionary or an array of one");
        }
        cf::Value entry = valueFromJson(item);
        // Kept only when it carries a number, as encode keeps it.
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
