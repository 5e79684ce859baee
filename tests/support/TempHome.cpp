/*
 * Gives each test its own HOME: the constructor makes a unique folder under the system temp
 * directory, keeps the old HOME and points HOME at the folder, and the destructor undoes this.
 * readFile and writeFile read and replace a whole file as raw bytes.
 */
#include "support/TempHome.h"

#include "core/log/EventLog.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace corvane::test {

TempHome::TempHome() {
    // mkdtemp fills in the trailing X characters in place, so the pattern lives in a mutable
    // std::string that then becomes the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary home");
    }
    path_ = pattern;
    // previous_ stays empty when HOME was unset, and the destructor then unsets HOME instead of
    // restoring a value.
    if (const char* old = std::getenv("HOME")) {
        previous_ = old;
    }
    ::setenv("HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    // The event log keeps its file open: a later test's home would otherwise get its lines written here.
    core::EventLog::closeFile();
    if (previous_) {
        ::setenv("HOME", previous_->c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    std::error_code ignored;
    // Owner rights are given back first so remove_all can enter the folder; errors are ignored
    // because a throwing destructor would end the program.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The state is checked after the write, so a failed open and a failed write both throw.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace corvane::test
