/*
 * Tests the shared storage helpers. storedJsonText turns a JSON value into compact or pretty
 * sorted text and throws CorvaneError on non-finite numbers or invalid UTF-8; brokenFilePath names
 * a file moved aside. loadStoredFile reads a file, passes its bytes to a decode callback, and
 * moves the file aside with one log line when reading or decoding fails. The load helper's
 * callback rejects arrays, so "[]" stands for text that parses but does not decode.
 */
#include "core/store/StoredFile.h"

#include "core/common/CorvaneError.h"
#include "core/store/AtomicFile.h"
#include "support/StoredFileSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::core;
using namespace corvane::test;

namespace {

// Log prefix passed to loadStoredFile. Lines are checked to start with it, then the path used,
// then " (".
constexpr const char* brokenLine = "Corvane: broken ";

// Compact keeps the parsed key order, b before a. prettySorted sorts keys at every level, indents
// two spaces, and puts one array element per line.
TEST(StoredFile, TextLayouts) {
    const json::Json doc = json::parse(R"({"b": 1, "a": {"d": [1.5, true], "c": null}})");
    EXPECT_EQ(storedJsonText(doc, JsonLayout::compact), R"({"b":1,"a":{"d":[1.5,true],"c":null}})");
    EXPECT_EQ(storedJsonText(doc, JsonLayout::prettySorted), "{\n"
                                                             "  \"a\": {\n"
                                                             "    \"c\": null,\n"
                                                             "    \"d\": [\n"
                                                             "      1.5,\n"
                                                             "      true\n"
                                                             "    ]\n"
                                                             "  },\n"
                                                             "  \"b\": 1\n"
                                                             "}");
}

// Infinity and NaN throw CorvaneError in both layouts instead of being written as some token.
TEST(StoredFile, NumbersThatAreNotFiniteAreNotWritten) {
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        json::Json doc = json::Json::object();
        doc["a"] = json::Json::array({1.0, bad});
        EXPECT_THROW(storedJsonText(doc, JsonLayout::compact), CorvaneError);
        EXPECT_THROW(storedJsonText(doc, JsonLayout::prettySorted), CorvaneError);
    }
}

// "\xff" cannot start a UTF-8 sequence, "Caf\xe9" has a lone high byte, and "\xe2\x80" is a
// cut-off three-byte sequence. Each fails as CorvaneError rather than as a JSON library error.
TEST(StoredFile, TextThatIsNotUtf8FailsAsCorvaneError) {
    for (const char* bad : {"\xff", "Caf\xe9", "\xe2\x80"}) {
        json::Json doc = json::Json::object();
        doc["title"] = bad;
        EXPECT_THROW(storedJsonText(doc, JsonLayout::compact), CorvaneError) << bad;
        EXPECT_THROW(storedJsonText(doc, JsonLayout::prettySorted), CorvaneError) << bad;
    }
}

// 1700000000999 ms holds 1700000000 whole seconds; the 999 ms are dropped, not rounded up.
// "broken-<seconds>" goes between the stem and the extension.
TEST(StoredFile, BrokenNameCarriesTheWholeSeconds) {
    const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000999));
    EXPECT_EQ(brokenFilePath("/d/settings.json", now), fs::path("/d/settings.broken-1700000000.json"));
    EXPECT_EQ(brokenFilePath("/d/presets.json", now), fs::path("/d/presets.broken-1700000000.json"));
}

// Whether decoding succeeded, and the log lines captured during that one load.
struct LoadResult {
    bool decoded;
    std::vector<std::string> log;
};

// The LogCapture lives only inside load, so each call sees just its own lines. The callback throws
// DecodeError for an array, and parse throws for text that is not JSON; loadStoredFile treats both
// as broken.
LoadResult load(const fs::path& file) {
    LogCapture log;
    const bool decoded = loadStoredFile(file, fixedNow, brokenLine, [](const std::string& bytes) {
        if (json::parse(bytes).is_array()) {
            throw json::DecodeError("not an object");
        }
    });
    return {decoded, log.lines};
}

// A missing file returns false without logging, and a good file returns true and stays in place.
TEST(StoredFile, MissingAndGoodFilesAreNotLogged) {
    TempHome home;
    const fs::path file = home.path() / "settings.json";
    LoadResult missing = load(file);
    EXPECT_FALSE(missing.decoded);
    EXPECT_TRUE(missing.log.empty());

    writeFile(file, "{}");
    LoadResult good = load(file);
    EXPECT_TRUE(good.decoded);
    EXPECT_TRUE(good.log.empty());
    EXPECT_TRUE(fs::exists(file));
}

// Each undecodable content moves to the broken name with its bytes intact. The broken file is
// removed every round so the name is free again.
TEST(StoredFile, UndecodableFileIsMovedAsideAndLogged) {
    TempHome home;
    const fs::path file = home.path() / "settings.json";
    const fs::path broken = brokenFilePath(file, fixedNow);
    for (const char* content : {"[]", "", "{not json"}) {
        writeFile(file, content);
        LoadResult r = load(file);
        EXPECT_FALSE(r.decoded);
        EXPECT_FALSE(fs::exists(file)) << content;
        EXPECT_EQ(readFile(broken), content);
        ASSERT_EQ(r.log.size(), 1u);
        EXPECT_EQ(r.log[0].rfind(std::string(brokenLine) + broken.string() + " (", 0), 0u) << r.log[0];
        fs::remove(broken);
    }
}

// When the broken name is taken, the readable but undecodable file stays where it is rather than
// overwriting the older file. The log line names the taken path.
TEST(StoredFile, UndecodableFileStaysWhenItsBrokenNameIsTaken) {
    TempHome home;
    const fs::path file = home.path() / "settings.json";
    const fs::path broken = brokenFilePath(file, fixedNow);
    writeFile(broken, "older broken file");
    writeFile(file, "[]");
    LoadResult r = load(file);
    EXPECT_EQ(readFile(file), "[]");
    EXPECT_EQ(readFile(broken), "older broken file");
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_NE(r.log[0].find(broken.string()), std::string::npos);
}

TEST(StoredFile, UnreadableFileIsMovedAsideNeverOverAnotherFile) {
    TempHome home;
    const fs::path file = home.path() / "settings.json";
    const fs::path broken = brokenFilePath(file, fixedNow);
    // The next free name once the broken name is in use: the same seconds with "-2" added.
    const fs::path second = home.path() / "settings.broken-1700000000-2.json";

    // A folder in place of the file stands for any file that exists but cannot be read.
    fs::create_directory(file);
    writeFile(file / "inside", "first");
    // The whole folder, contents included, moves to the broken name.
    LoadResult r = load(file);
    EXPECT_FALSE(r.decoded);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFile(broken / "inside"), "first");
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0].rfind(std::string(brokenLine) + broken.string() + " (", 0), 0u) << r.log[0];

    // The broken name is taken now: the next unreadable file goes to a free name, and nothing is lost.
    fs::create_directory(file);
    writeFile(file / "inside", "second");
    r = load(file);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFile(broken / "inside"), "first");
    EXPECT_EQ(readFile(second / "inside"), "second");
    ASSERT_EQ(r.log.size(), 1u);
    // The log line names the path actually used, not the taken broken name.
    EXPECT_NE(r.log[0].find(second.string()), std::string::npos);
}

} // namespace
