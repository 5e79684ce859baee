#include "Corvane/engine/Engine.h"

#include "core/model/Pinning.h"
#include "core/model/TabMark.h"
#include "platform/dispatch/Dispatch.h"

namespace corvane::app {

namespace {

// The tab's mark rebuilt through the one normaliser after `change` edited a copy of it.
void remark(core::Tab& tab, const std::function<void(core::TabMark&)>& change) {
    core::TabMark mark = tab.mark.value_or(core::TabMark{});
    change(mark);
    tab.mark = core::TabMark::tidy(mark);
}

} // namespace

void Engine::renameTab(const core::Uuid& id, int index, const std::optional<std::string>& name) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(index)) {
        return;
    }
    remark(groups[*gi].tabs[index], [&name](core::TabMark& mark) { mark.name = name; });
    save();
    syncBar(id);
}

void Engine::setTabColor(const core::Uuid& id, int index, std::optional<core::TabColor> color) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(index)) {
        return;
    }
    remark(groups[*gi].tabs[index], [color](core::TabMark& mark) { mark.color = color; });
    save();
    syncBar(id);
}

void Engine::pinTab(const core::Uuid& id, int index, bool pinned) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    groups[*gi] = core::pinning(groups[*gi], index, pinned);
    save();
    syncBar(id);
}

} // namespace corvane::app
