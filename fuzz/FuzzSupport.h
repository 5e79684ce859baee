#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What every fuzz program shares: the input as text, files in a scratch folder, and the one way a
// broken promise ends the run.
namespace corvane::fuzz {

// The fuzzer's bytes as they would be read from a file or a socket.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// An empty folder of its own for one input, removed with everything in it afterwards, so that files set
// aside by one input never meet the next.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The path of `name` in the folder.
    std::filesystem::path file(std::string_view name) const;
    // Writes `bytes` as the file `name` and returns its path.
    std::filesystem::path put(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// Ends the run with the reader's name and what it broke, as a crash the fuzzer records.
[[noreturn]] void broken(std::string_view reader, std::string_view what);

} // namespace corvane::fuzz
