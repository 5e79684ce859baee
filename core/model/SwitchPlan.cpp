/*
 * Plans a tab switch as an ordered list of resize, raise and sync steps, and compares and prints
 * those steps. switchPlan takes the sizes layoutSizes gives with the old tab active and with the
 * target active, each capped by its own cap. The other awake tabs shrink first, the old and new
 * windows then meet at a common size, the target is raised, both settle, and the rest grow last.
 * Each batch is closed by a sync, so the window server shows one batch before the next begins.
 */
#include "core/model/SwitchPlan.h"

namespace corvane::core {

// Only the fields a kind carries are compared, so a sync never differs from another sync.
bool operator==(const Step& a, const Step& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case Step::Kind::size:
        return a.index == b.index && a.size == b.size;
    case Step::Kind::raise:
        return a.index == b.index;
    case Step::Kind::sync:
        return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& os, const Step& step) {
    switch (step.kind) {
    case Step::Kind::size:
        return os << "size(" << step.index << ", " << step.size << ")";
    case Step::Kind::raise:
        return os << "raise(" << step.index << ")";
    case Step::Kind::sync:
        return os << "sync";
    }
    return os;
}

namespace {

// With no cap the sizes pass through as they are; otherwise each size is run through fit against
// the cap.
std::vector<Size> capped(std::vector<Size> sizes, std::optional<Size> cap) {
    if (cap) {
        for (auto& size : sizes) {
            size = fit(size, *cap);
        }
    }
    return sizes;
}

// A batch with no steps adds nothing, not even its sync, so an unchanged batch costs no wait.
void appendSyncIfAny(std::vector<Step>& plan, const std::vector<Step>& steps) {
    if (!steps.empty()) {
        plan.insert(plan.end(), steps.begin(), steps.end());
        plan.push_back(Step::sync());
    }
}

} // namespace

std::vector<Step> switchPlan(const TabGroup& group, int target, HiddenMode mode, std::optional<Size> shownCap,
                             std::optional<Size> newCap) {
    // An out-of-range active index stands for its nearest tab here; a group without tabs, an
    // invalid target or the already-shown target gives an empty plan.
    const auto shown = group.clampedActive();
    if (!shown || !group.isValidIndex(target) || target == *shown) {
        return {};
    }
    const int o = *shown;
    const int t = target;
    TabGroup current = group;
    current.active = o;
    TabGroup next = group;
    next.active = t;
    const std::vector<Size> before = capped(layoutSizes(current, mode), shownCap);
    const std::vector<Size> after = capped(layoutSizes(next, mode), newCap);
    const auto at = [](const std::vector<Size>& sizes, int i) { return sizes[static_cast<std::size_t>(i)]; };

    std::vector<Step> shrink;
    std::vector<Step> grow;
    for (int i = 0; i < group.count(); ++i) {
        // The old and the new tab get their steps in the meeting and settle batches; sleeping tabs
        // are never resized.
        if (i == o || i == t || !group.tabs[static_cast<std::size_t>(i)].isAwake()) {
            continue;
        }
        // A tab first takes minSize of its before and after sizes and only reaches its after size
        // in the grow batch; a tab whose size ends up where it began gets no step.
        const Size s = minSize(at(before, i), at(after, i));
        if (s != at(before, i)) {
            shrink.push_back(Step::resize(i, s));
        }
        if (s != at(after, i)) {
            grow.push_back(Step::resize(i, at(after, i)));
        }
    }

    const Size meet = minSize(at(after, t), at(before, o));
    // atLeast keeps each window at or above its own recorded minimum, so the two meeting sizes can
    // differ.
    const Size newMid = atLeast(meet, group.tabs[static_cast<std::size_t>(t)].minSize);
    const Size oldMid = atLeast(meet, group.tabs[static_cast<std::size_t>(o)].minSize);

    std::vector<Step> plan;
    appendSyncIfAny(plan, shrink);

    std::vector<Step> meeting;
    if (at(before, t) != newMid) {
        meeting.push_back(Step::resize(t, newMid));
    }
    if (at(before, o) != oldMid) {
        meeting.push_back(Step::resize(o, oldMid));
    }
    appendSyncIfAny(plan, meeting);

    // The raise always happens, after the meeting sizes have been shown.
    plan.push_back(Step::raise(t));

    std::vector<Step> settle;
    if (at(after, t) != newMid) {
        settle.push_back(Step::resize(t, at(after, t)));
    }
    if (at(after, o) != oldMid) {
        settle.push_back(Step::resize(o, at(after, o)));
    }
    // The sync before settling lets the raise take effect at the meeting size before either window
    // changes again.
    if (!settle.empty()) {
        plan.push_back(Step::sync());
        plan.insert(plan.end(), settle.begin(), settle.end());
    }
    // This sync is added even when nothing settles, so the raise is always waited for before the
    // other tabs grow.
    plan.push_back(Step::sync());

    appendSyncIfAny(plan, grow);
    return plan;
}

} // namespace corvane::core
