/*
 * Builds, reads, writes and removes the XDG autostart entry that serves as the login item.
 * autostartFile places the entry, autostartEntry builds its text with the executable quoted for
 * the Exec key, and writeAutostart writes that text atomically. autostartStatus scans the stored
 * lines, and removeAutostart deletes the file.
 */
#include "platform/system/XdgAutostart.h"

#include "platform/system/SafeFile.h"
#include "platform/system/UserFolders.h"

#include <sstream>

namespace platform::system::xdg {

namespace {
constexpr std::size_t entryLimit = 64 * 1024;

// The Exec key's quoting: inside double quotes, `"`, `` ` ``, `$` and `\` take a backslash; then the
// string escape doubles every backslash, and a literal per cent sign is written twice.
std::string quotedExec(const std::string& path) {
    // "/opt/a$b" becomes "/opt/a\$b" in quotes, then the string escape doubles that backslash to
    // give "/opt/a\\$b". A backslash already in the path ends up as four.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '%') {
            escaped += "%%";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string trimmed(std::string line) {
    // Strips trailing carriage returns and spaces so CRLF files and "Hidden=true " still match;
    // leading spaces stay.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}
} // namespace

std::optional<std::filesystem::path> autostartFile(std::string_view name) {
    // A relative XDG_CONFIG_HOME is ignored in favour of $HOME/.config.
    const auto config = userFolder("XDG_CONFIG_HOME", ".config");
    if (!config) {
        return std::nullopt;
    }
    return *config / "autostart" / (std::string(name) + ".desktop");
}

std::optional<std::string> autostartEntry(const std::filesystem::path& executable, std::string_view name) {
    const std::string path = executable.string();
    if (!executable.is_absolute()) {
        return std::nullopt;
    }
    // Spaces pass here because the path is quoted in the Exec line.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            return std::nullopt;
        }
    }
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + std::string(name) + "\n";
    text += "Exec=" + quotedExec(path) + "\n";
    text += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    return text;
}

LoginItemStatus autostartStatus(const std::filesystem::path& file) {
    const auto content = readRegularFile(file, entryLimit);
    if (!content.bytes) {
        return LoginItemStatus::notRegistered;
    }
    std::istringstream lines(*content.bytes);
    bool entry = false;
    // Keys are matched as whole trimmed lines wherever they appear in the file.
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line == "[Desktop Entry]") {
            entry = true;
        } else if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return LoginItemStatus::notRegistered;
        }
    }
    // A file without a "[Desktop Entry]" line, such as one holding only "Name=x", counts as not
    // registered.
    return entry ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

std::optional<std::string> writeAutostart(const std::filesystem::path& file,
                                          const std::filesystem::path& executable, std::string_view name) {
    const auto text = autostartEntry(executable, name);
    if (!text) {
        return "cannot start " + executable.string() + " from an autostart entry";
    }
    // Writes atomically; the answer is writeFileAtomically's error, or none.
    return writeFileAtomically(file, *text);
}

std::optional<std::string> removeAutostart(const std::filesystem::path& file) {
    std::error_code ec;
    // A link planted here is removed itself; its target is never touched.
    std::filesystem::remove(file, ec);
    // Removing an entry that does not exist is no error for std::filesystem::remove, so it
    // succeeds.
    if (ec) {
        return file.string() + ": " + ec.message();
    }
    return std::nullopt;
}

} // namespace platform::system::xdg
