#pragma once

#include "platform/cf/Value.h"
#include "platform/cg/WindowList.h"
#include "platform/desk/Wire.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// Window-list entries that both ends of one connection already hold, by window number, so that reading a list
// of hundreds of windows while one of them moves costs little more than reading one. An entry that has not
// changed since this connection last carried it travels as its bare number, one that has as
// [number, {"d": changed members}, [removed keys]], a new one in full (anything but a dictionary wrapped in
// an array of one). Each end keeps its own copy and changes it by the same rule on every list, the desk on
// sending and the client on receiving, so the two stay equal as long as every answer is read to its end; a
// client that fails to read one drops the connection.
namespace platform::desk {

class KeptEntries {
public:
    // More entries than this and both ends start afresh, so that describing ever new windows cannot grow it.
    static constexpr std::size_t maxEntries = 4096;

    // The desk's side: the list as it goes out. A `whole` list (the window list, not a description of some
    // windows) also forgets the entries it does not hold.
    Json encode(const cf::Array& list, bool whole);
    // The client's side: the list as it came, with the kept entries in place of their numbers. WireError for
    // a number this end does not hold, or a malformed entry.
    cf::Array decode(const Json& list, bool whole);

    std::size_t size() const { return entries_.size(); }

private:
    struct Kept {
        cf::Value entry;
        std::uint64_t lastList = 0; // the list it was last in
    };
    void keep(cg::WindowNumber number, const cf::Value& entry);
    // Forgets the entries the list just carried did not hold.
    void forgetOthers();

    std::unordered_map<cg::WindowNumber, Kept> entries_;
    std::uint64_t lists_ = 0;
};

} // namespace platform::desk
