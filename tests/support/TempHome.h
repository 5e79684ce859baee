#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvane::test {

// A fresh temporary folder made HOME for the life of the object; the old HOME comes back and the folder
// is removed afterwards. Tests that write files hold one so that nothing touches the real home.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

// The whole content of a file, or none when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);
// Replaces the file's content; throws when it cannot be written.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace corvane::test
