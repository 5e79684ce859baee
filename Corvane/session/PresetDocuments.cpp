/*
 * Decides which document addresses a saved group may remember and reopen. documentPath reads a
 * window's document through accessibility, and savedTabWithDocument attaches it to the saved tab.
 * The other functions only read the file system. localFilePath parses the address. safePath
 * applies the link, location and kind rules, and safeReadablePath adds readability.
 * openableDocument runs those checks again on the path that the file's reference resolves to now.
 */
#include "Corvane/session/PresetDocuments.h"

#include "core/store/Paths.h"
#include "core/store/PresetStore.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/FileReference.h"
#include "platform/workspace/Opening.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace corvane::app {

namespace {

constexpr std::string_view fileScheme = "file://";

} // namespace

std::optional<std::string> localFilePath(const std::string& document) {
    // Strict mode rejects malformed escapes instead of repairing them. Only file URLs go on.
    const QUrl url(QString::fromStdString(document), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    // A file on another host is no file here, whatever its path.
    if (const QString host = url.host(); !host.isEmpty() && host != QStringLiteral("localhost")) {
        return std::nullopt;
    }
    std::string path = url.path(QUrl::FullyDecoded).toStdString();
    // An escaped NUL would cut the path short at every file system call after the checks.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return path;
}

platform::dispatch::Queue presetQueue() {
    return platform::dispatch::globalQueue(platform::dispatch::QoS::userInitiated);
}

core::SavedTab savedTabWithDocument(const core::Tab& tab, const WindowTable& windows) {
    std::optional<std::string> document;
    // The window is found by process and then by window number. A process or window that is not in
    // the table leaves the tab without a document.
    if (const auto list = windows.find(tab.pid); list != windows.end()) {
        const auto& handles = list->second;
        const auto handle = std::find_if(handles.begin(), handles.end(),
                                         [&](const ax::AXWindow& h) { return h.id == tab.windowID; });
        if (handle != handles.end()) {
            document = documentPath(handle->element);
        }
    }
    return core::SavedTab(tab.bundleID, tab.title, tab.original, tab.size, std::nullopt, std::nullopt,
                          tab.mark, std::move(document));
}

std::optional<std::string> documentPath(const platform::ax::ElementRef& element) {
    const auto result = platform::ax::copyAttribute(element, "AXDocument");
    // An unreadable attribute, a value that is not text, or any non-file address all give nothing.
    if (!result.ok()) {
        return std::nullopt;
    }
    auto text = result.value.asString();
    if (!text || !text->starts_with(fileScheme)) {
        return std::nullopt;
    }
    return text;
}

std::vector<bool> documentsToKeep(const std::vector<core::SavedTab>& tabs,
                                  const std::vector<std::int32_t>& pids) {
    // Pairing stops at the shorter list; for example, 3 tabs and 2 processes give 2 flags. Tabs
    // without a document stay false.
    const std::size_t count = std::min(tabs.size(), pids.size());
    std::vector<bool> keep(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (!tabs[i].document) {
            continue;
        }
        const auto path = safeDocumentPath(*tabs[i].document);
        // Beyond the path rules, the tab's own process must be allowed to read the path.
        keep[i] = path && core::mayRead(pids[i], path->c_str());
    }
    return keep;
}

namespace {

// Every rule of saving for a local path: see safeDocumentPath.
std::optional<std::string> safePath(const std::string& path) {
    // Links are refused before resolving, so the location and kind rules see the path that would
    // really be opened.
    if (!core::hasNoLinks(path)) {
        return std::nullopt;
    }
    auto resolved = core::reopenableDocument(path, core::paths::home().string());
    if (!resolved) {
        return std::nullopt;
    }
    // A folder stands for one document only when it is a package.
    const auto kind = core::plainKind(*resolved);
    // A plain file passes, and so does a folder that the workspace treats as a package. Any other
    // kind, including an ordinary folder, is refused.
    if (kind == core::PlainKind::file ||
        (kind == core::PlainKind::folder && platform::workspace::isFilePackage(*resolved))) {
        return resolved;
    }
    return std::nullopt;
}

std::optional<std::string> safeReadablePath(const std::string& path) {
    auto safe = safePath(path);
    return safe && readableDocument(*safe) ? safe : std::nullopt;
}

} // namespace

std::optional<std::string> safeDocumentPath(const std::string& document) {
    // The prefix is checked before parsing, so only file-scheme text reaches the URL parser.
    if (!document.starts_with(fileScheme)) {
        return std::nullopt;
    }
    const auto path = localFilePath(document);
    return path ? safePath(*path) : std::nullopt;
}

std::optional<std::string> openableDocument(const std::string& document) {
    if (!document.starts_with(fileScheme)) {
        return std::nullopt;
    }
    const auto given = localFilePath(document);
    const auto path = given ? safeReadablePath(*given) : std::nullopt;
    if (!path) {
        return std::nullopt;
    }
    // Opened under the path its identity on its volume has now, and only while that path passes every rule.
    const auto reference = platform::system::fileReference(*path);
    const auto current = reference ? platform::system::filePath(*reference) : std::nullopt;
    return current ? safeReadablePath(current->string()) : std::nullopt;
}

bool readableDocument(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow a final link. A status error makes this false, and the path
    // is then tried as a file. A folder counts as readable only when it can be listed without
    // error.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
        std::filesystem::directory_iterator listing(path, error);
        return !error;
    }
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

} // namespace corvane::app
