/*
 * Backs the helpers every fuzz program shares. A per-input folder is made with mkdtemp and removed
 * with its contents on destruction, and files are written into it. A broken invariant prints its
 * message and aborts. The initialization hook installs a log sink that drops every message.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/system/SystemLog.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace corvane::fuzz {

Scratch::Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-fuzz-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created folder's
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    path_ = pattern;
}

Scratch::~Scratch() {
    // Errors are only recorded in `ignored`, so a failed removal cannot throw out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path Scratch::file(std::string_view name) const {
    return path_ / name;
}

std::filesystem::path Scratch::put(std::string_view name, std::string_view bytes) const {
    const auto path = file(name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

void broken(std::string_view reader, std::string_view what) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(reader.size()), reader.data(),
                 static_cast<int>(what.size()), what.data());
    std::abort();
}

} // namespace corvane::fuzz

// Every fuzz program silences the system log: readers log every broken file they set aside, which is most
// inputs here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::system::setLogSink([](std::string_view) {});
    return 0;
}
