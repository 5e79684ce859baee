#pragma once

#include "ax/AXWindow.h"
#include "core/model/Tab.h"
#include "core/store/SavedGroup.h"
#include "platform/ax/Accessibility.h"
#include "platform/dispatch/DispatchTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What a saved group may remember of its tabs' documents: read from the windows on the main thread, checked
// against the file system on the preset queue.
namespace corvane::app {

// One save's accessibility windows of each application that answered, by process.
using WindowTable = std::map<std::int32_t, std::vector<ax::AXWindow>>;

// The queue of the saved groups' document checks (user-initiated): they read the file system.
platform::dispatch::Queue presetQueue();

// The tab as a saved group keeps it: plain title, frames and mark, without process, window number or hashes;
// the document of its window when the table holds that window.
core::SavedTab savedTabWithDocument(const core::Tab& tab, const WindowTable& windows);

// The window's "AXDocument" when it is a "file://" address, unchanged; otherwise nothing.
std::optional<std::string> documentPath(const platform::ax::ElementRef& element);

// Whether each tab may keep its document; tabs and processes are paired by position, as many flags as the
// shorter list has entries. Only the file system is read: safe off the main thread.
std::vector<bool> documentsToKeep(const std::vector<core::SavedTab>& tabs,
                                  const std::vector<std::int32_t>& pids);

// The resolved path of a document address that is safe to remember and reopen: a local file URL whose path
// passes through no link, lies in the home folder (outside its Library but for the cloud folders) or on a
// volume with nothing hidden, and names a file with one hard link or a file package. Otherwise nothing.
std::optional<std::string> safeDocumentPath(const std::string& document);

// Whether a remembered document may be opened now, and where: its path is safe (as above) and readable, and
// its file reference finds it at a current path that is safe and readable too; that path, otherwise nothing.
// Only the file system is read.
std::optional<std::string> openableDocument(const std::string& document);

// Whether this process can read the document at the resolved path (a file it can open, or a package folder
// it can list).
bool readableDocument(const std::string& path);

// The path of a local file URL, percent escapes decoded; nothing for any other address.
std::optional<std::string> localFilePath(const std::string& document);

} // namespace corvane::app
