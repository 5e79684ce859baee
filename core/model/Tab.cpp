/*
 * Builds a grouped window's record, derives its pin and shown title from the optional mark, and
 * converts the record to and from JSON. decode fills a local Tab and assigns to `out` only after
 * every field has been read.
 */
#include "core/model/Tab.h"

#include <utility>

namespace corvane::core {

Tab::Tab(std::int32_t pid, std::uint32_t windowID, std::string bundleID, std::string title, Rect original)
    : pid(pid), windowID(windowID), bundleID(std::move(bundleID)), title(std::move(title)),
      original(original), size(original.size) {}

bool Tab::isPinned() const {
    // pinned is an optional Boolean: absent and false both count as not pinned.
    return mark && mark->pinned == true;
}

std::string Tab::shownTitle() const {
    // A mark without a name falls back to the window title.
    if (mark && mark->name) {
        return *mark->name;
    }
    return title;
}

json::Json encode(const Tab& tab) {
    json::Json j = json::Json::object();
    j["pid"] = tab.pid;
    j["windowID"] = tab.windowID;
    j["bundleID"] = tab.bundleID;
    j["title"] = tab.title;
    j["original"] = json::encode(tab.original);
    j["size"] = json::encode(tab.size);
    json::putOptional(j, "minSize", tab.minSize);
    json::putOptional(j, "rest", tab.rest);
    json::putOptional(j, "mark", tab.mark);
    return j;
}

void decode(const json::Json& j, Tab& out) {
    // Fields absent from the JSON as optionals stay empty because they start from a default Tab.
    Tab tab;
    tab.pid = json::required<std::int32_t>(j, "pid");
    tab.windowID = json::required<std::uint32_t>(j, "windowID");
    tab.bundleID = json::required<std::string>(j, "bundleID");
    tab.title = json::required<std::string>(j, "title");
    tab.original = json::required<Rect>(j, "original");
    tab.size = json::required<Size>(j, "size");
    tab.minSize = json::optional<Size>(j, "minSize");
    tab.rest = json::optional<Rest>(j, "rest");
    tab.mark = json::optional<TabMark>(j, "mark");
    out = std::move(tab);
}

} // namespace corvane::core
