// Window-list entries kept at both ends of a connection: the list that arrives is always the list that was
// sent, while unchanged entries travel as their numbers.
#include "platform/desk/KeptEntries.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

namespace cf = platform::cf;
namespace cg = platform::cg;
using platform::desk::Json;
using platform::desk::KeptEntries;
using platform::desk::WireError;

// Entries differ only by window number and x, each with bounds at (x, 0) and size 100 by 100, so a
// changed x is a changed entry.
cf::Value entry(cg::WindowNumber number, double x) {
    return cf::Dictionary{{std::string(cg::windowNumberKey), number},
                          {std::string(cg::windowBoundsKey), cf::dictionaryFromRect({x, 0, 100, 100})}};
}

// How many entries of an encoded list went as bare numbers, and how many as their changes.
std::pair<std::size_t, std::size_t> keptAndChanged(const Json& encoded) {
    // Bare unsigned numbers are counted as kept, and 3-element arrays as changed; a full
    // dictionary or anything else counts in neither.
    std::pair<std::size_t, std::size_t> n;
    for (const auto& item : encoded) {
        n.first += item.is_number_unsigned() ? 1 : 0;
        n.second += item.is_array() && item.size() == 3 ? 1 : 0;
    }
    return n;
}

// kept and changed are the counts keptAndChanged must find in the encoded list; whole marks a full
// list, as opposed to a description of some windows.
struct Step {
    const char* what;
    cf::Array list;
    bool whole;
    std::size_t kept;        // entries expected to go as numbers
    std::size_t changed = 0; // and as their changes
};

TEST(KeptEntries, EveryListArrivesAsSentWhileUnchangedEntriesGoAsNumbers) {
    const cf::Value a = entry(101, 0), b = entry(102, 10), c = entry(103, 20);
    const cf::Value bMoved = entry(102, 11);
    const cf::Value noNumber = cf::Dictionary{{"kCGWindowLayer", 0}};
    const cf::Value bRenamed = cf::Dictionary{{std::string(cg::windowNumberKey), 102},
                                              {std::string(cg::windowOwnerNameKey), "Renamed"}};
    // Step 6 sends a whole list without b, so b is forgotten and goes in full in step 7; step 9's
    // whole list drops b and c, so bMoved goes in full in step 10, and because that description
    // forgets nothing, a and bMoved both go as numbers in step 11.
    const std::vector<Step> steps{
        {"first list: all in full", {a, b, c}, true, 0},
        {"nothing changed", {a, b, c}, true, 3},
        {"one moved", {a, bMoved, c}, true, 2, 1},
        {"same content, rebuilt", {entry(101, 0), bMoved, c}, true, 3},
        {"reordered", {c, a, bMoved}, true, 3},
        {"one went", {a, c}, true, 2},
        {"it came back: forgotten, so in full", {a, bMoved, c}, true, 2},
        {"a description of one", {c}, false, 1},
        {"entries without a number, and not dictionaries", {noNumber, a, cf::Value(7), cf::Value()}, true, 1},
        {"a description does not forget the rest", {bMoved}, false, 0},
        {"after a description", {a, bMoved}, true, 2},
        {"a member gone and one come", {a, bRenamed}, true, 1, 1},
        {"the same number twice, different", {a, entry(101, 5)}, true, 1, 1},
        {"empty", {}, true, 0},
        {"all forgotten", {a}, true, 0},
    };
    KeptEntries desk, client;
    for (const auto& step : steps) {
        // Through text, as on the wire.
        const Json sent = Json::parse(desk.encode(step.list, step.whole).dump());
        EXPECT_EQ(keptAndChanged(sent), std::pair(step.kept, step.changed)) << step.what;
        EXPECT_EQ(client.decode(sent, step.whole), step.list) << step.what;
        // After every step both ends must hold the same number of entries, since later bare
        // numbers are read against what the client kept.
        EXPECT_EQ(client.size(), desk.size()) << step.what;
    }
}

TEST(KeptEntries, MoreWindowsThanItKeepsStartAfresh) {
    KeptEntries desk, client;
    // Each list is one new window sent as a description, which forgets nothing, so the desk passes
    // maxEntries and must start afresh without the two ends parting.
    for (cg::WindowNumber n = 1; n <= KeptEntries::maxEntries + 10; ++n) {
        const cf::Array one{entry(n, 0)};
        EXPECT_EQ(client.decode(desk.encode(one, false), false), one);
    }
    EXPECT_LE(desk.size(), KeptEntries::maxEntries);
    EXPECT_EQ(client.size(), desk.size());
    // The newest window and the very first together must still decode to exactly this list,
    // whichever of them the desk dropped.
    const cf::Array again{entry(KeptEntries::maxEntries + 10, 0), entry(1, 0)};
    EXPECT_EQ(client.decode(desk.encode(again, true), true), again);
}

TEST(KeptEntries, AListTheClientCannotFollowIsRefused) {
    // Each text goes to a client holding nothing, so even the bare number 101 names no kept entry;
    // the others have the wrong type, sign, size or shape, including a number beyond 32 bits.
    for (const char* text : {R"([101])", R"({"d": {}})", R"(["text"])", R"([-1])", R"([[1, 2]])", R"([true])",
                             R"([4294967397])", R"([{"q": 1}])", R"([[101, {"d": {}}, []]])"}) {
        KeptEntries client;
        EXPECT_THROW(client.decode(Json::parse(text), true), WireError) << text;
    }
    // Changes of an entry the client holds, but not changes.
    for (const char* text :
         {R"([[101, 5, []]])", R"([[101, {"d": {}}, [7]]])", R"([[101, {"d": {}}, {}]])"}) {
        // The client first holds window 101, so each text names a known entry and is refused only
        // for the other two elements of its array.
        KeptEntries desk, client;
        client.decode(desk.encode({entry(101, 0)}, true), true);
        EXPECT_THROW(client.decode(Json::parse(text), true), WireError) << text;
    }
}

} // namespace
} // namespace corvane::test
