/*
 * Writes frames or sizes to many windows in one batch. Both entry points only turn their jobs into
 * handles and a per-index request for applyBatch. applyBatch skips stalled applications, runs the
 * requests in parallel when allowed, stalls every application that did not answer, and stamps each
 * written window in sentAt. It returns the ids of the written windows.
 */
#include "Corvane/engine/Engine.h"

#include "platform/dispatch/Dispatch.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace pax = platform::ax;

std::set<std::uint32_t> Engine::applyFrames(const std::vector<std::pair<ax::AXWindow, Rect>>& jobs) {
    std::vector<ax::AXWindow> handles;
    handles.reserve(jobs.size());
    for (const auto& job : jobs) {
        handles.push_back(job.first);
    }
    return applyBatch(handles, [&jobs](std::size_t i) { return jobs[i].first.writeFrame(jobs[i].second); });
}

std::set<std::uint32_t> Engine::applySizes(const std::vector<std::pair<ax::AXWindow, Size>>& jobs) {
    std::vector<ax::AXWindow> handles;
    handles.reserve(jobs.size());
    for (const auto& job : jobs) {
        handles.push_back(job.first);
    }
    return applyBatch(handles, [&jobs](std::size_t i) { return jobs[i].first.setSize(jobs[i].second); });
}

std::set<std::uint32_t> Engine::applyBatch(const std::vector<ax::AXWindow>& handles,
                                           const std::function<pax::Error(std::size_t)>& request) {
    dispatch::assertMain();
    // kept maps result slot k back to the index of its job.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!isStalled(handles[i].pid)) {
            kept.push_back(i);
        }
    }
    if (kept.empty()) {
        return {};
    }
    // One slot per request: each worker writes only its own.
    std::vector<pax::Error> results(kept.size(), pax::success);
    const auto one = [&](std::size_t k) { results[k] = request(kept[k]); };
    // Requests run in parallel only when parallelSizes is set and there are at least two of them.
    if (parallelSizes && kept.size() > 1) {
        dispatch::concurrentPerform(kept.size(), one);
    } else {
        for (std::size_t k = 0; k < kept.size(); ++k) {
            one(k);
        }
    }
    std::vector<std::int32_t> unanswered;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Any request that did not reach its application adds that pid to the set stalled below.
        if (!ax::AXWindow::reached(results[k])) {
            unanswered.push_back(handles[kept[k]].pid);
        }
    }
    stallAll(unanswered);
    const auto now = dispatch::uptimeNanos();
    // Stamps older than sentAtLife are dropped before new ones are added, so the map holds only
    // recent writes.
    std::erase_if(sentAt, [now](const auto& entry) {
        return now - entry.second >= static_cast<std::uint64_t>(sentAtLife.count());
    });
    std::set<std::uint32_t> written;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // A window that is gone took no write: waiting for it would only spend the sync budget.
        if (ax::AXWindow::reached(results[k]) && results[k] != pax::invalidElement) {
            const auto window = handles[kept[k]].id;
            sentAt[window] = now;
            written.insert(window);
        }
    }
    return written;
}

} // namespace corvane::app
