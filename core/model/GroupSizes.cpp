/*
 * Computes the size each window of a group should take, and the small corrections learned by
 * reading windows back. visibleSize and parkSize give the reference frames. layoutSizes combines
 * them, or the pane sizes from splitSizes when a split is live, into one size per tab.
 * learnedMinSize, relaxedMinSize and snappedSize compare a requested size with the size read back
 * and report a change only when it goes beyond their tolerances. fit and atLeast are the
 * component-wise clamps that callers share.
 */
#include "core/model/GroupSizes.h"

#include "core/common/StringEnum.h"

#include "core/model/SplitGeometry.h"

#include <cmath>

namespace corvane::core {

namespace {

// Tolerance of the learned and relaxed minimums.
constexpr double minSizeTolerance = 1.0;
// A window read back narrower or lower than this has no usable size.
constexpr double smallestReadableExtent = 1.0;
// Snapped sizes: how far the origin may be off, how much smaller counts as "not smaller", and how much
// larger the snapped size may be in the other direction.
constexpr double snapOriginTolerance = 1.0;
constexpr double snapShrinkTolerance = 0.5;
constexpr double snapGrowTolerance = 1.0;

// This is unchecked access: callers pass the index from clampedActive or from a loop bounded by
// count().
const Tab& at(const TabGroup& group, int index) {
    return group.tabs[static_cast<std::size_t>(index)];
}

} // namespace

std::string toString(HiddenMode m) {
    switch (m) {
    case HiddenMode::fit:
        return "fit";
    case HiddenMode::park:
        return "park";
    }
    // Reached only for a value outside the enumerators, which falls back to fit.
    return "fit";
}

std::optional<HiddenMode> hiddenModeFromString(std::string_view text) {
    return caseNamed(allHiddenModes, text);
}

Size visibleSize(const TabGroup& group) {
    const auto shown = group.clampedActive();
    if (!shown) {
        return {};
    }
    // Starts from the shown tab's own size. Its own minimum is applied by callers through atLeast,
    // not here.
    Size size = at(group, *shown).size;
    for (int i = 0; i < group.count(); ++i) {
        const Tab& tab = at(group, i);
        // Resting tabs and tabs without a known minimum do not widen the frame. For example, shown
        // 800x600 with another awake tab whose minimum is 900x500 gives 900x600.
        if (i != *shown && tab.isAwake() && tab.minSize) {
            size = maxSize(size, *tab.minSize);
        }
    }
    // The room caps last, so it can undercut a minimum: room 850x700 turns 900x600 into 850x600.
    if (group.room) {
        size = minSize(size, *group.room);
    }
    return size;
}

Size parkSize(const TabGroup& group) {
    const auto shown = group.clampedActive();
    if (!shown) {
        return {};
    }
    std::optional<Size> smallest;
    for (const Tab& tab : group.tabs) {
        if (tab.isAwake()) {
            // Takes the component-wise minimum, so 800x600 and 1000x400 give 800x400, a size that
            // no single tab may have.
            smallest = smallest ? minSize(*smallest, tab.size) : tab.size;
        }
    }
    // Reached only when every tab rests.
    if (!smallest) {
        return at(group, *shown).size;
    }
    return group.room ? minSize(*smallest, *group.room) : *smallest;
}

std::vector<Size> layoutSizes(const TabGroup& group, HiddenMode mode) {
    const auto shown = group.clampedActive();
    if (!shown) {
        return {};
    }
    Size frame;
    std::optional<int> partner;
    Size partnerSize;
    // A live split fixes both panes in either mode: the shown tab takes the left pane and the
    // right tab takes its own pane.
    if (const auto panes = splitSizes(group)) {
        frame = panes->left;
        partner = group.rightIndex();
        partnerSize = panes->right;
    } else {
        // Without a split, the frame is the visible size raised to the shown tab's own minimum, so
        // it can exceed the room.
        frame = atLeast(visibleSize(group), at(group, *shown).minSize);
    }
    // In park mode hidden tabs shrink towards the smallest awake size. In fit mode only the frame
    // bounds them.
    const Size reference = mode == HiddenMode::park ? parkSize(group) : frame;

    std::vector<Size> sizes;
    sizes.reserve(group.tabs.size());
    for (int i = 0; i < group.count(); ++i) {
        const Tab& tab = at(group, i);
        // The shown tab is tested first, so it always gets the frame. An empty partner equals no
        // index.
        if (i == *shown) {
            sizes.push_back(frame);
        } else if (i == partner) {
            sizes.push_back(partnerSize);
        } else {
            // Example: frame and reference 800x600, and a tab of 1000x500 with minimum 900x300.
            // Then own is 800x500, raised to the minimum it is 900x500, capped by the frame it is
            // 800x500, and raised again it is 900x500.
            const Size own = minSize(reference, tab.size);
            // A tab's minimum wins over the group's frame.
            sizes.push_back(tab.minSize ? maxSize(minSize(frame, maxSize(own, *tab.minSize)), *tab.minSize)
                                        : minSize(frame, own));
        }
    }
    return sizes;
}

std::optional<Size> learnedMinSize(Size want, std::optional<Size> own, std::optional<Size> known,
                                   Size original, double slack) {
    // A window that was not read, or was read at 1 point or less in either direction, teaches
    // nothing.
    if (!own || own->width <= smallestReadableExtent || own->height <= smallestReadableExtent) {
        return std::nullopt;
    }
    // The seen size is capped by the frame from before grouping, so a learned minimum never
    // exceeds that original size.
    const Size seen = minSize(original, *own);
    // A direction is learned only when the window stayed larger than asked by more than slack.
    // Asked for 600 wide with slack 2, a window read at 700 teaches 700 and one read at 601
    // teaches nothing.
    const bool learnWidth = seen.width > want.width + slack;
    const bool learnHeight = seen.height > want.height + slack;
    if (!learnWidth && !learnHeight) {
        return std::nullopt;
    }
    // A direction that is not learned keeps the known minimum, or 0 when none is known.
    const Size before = known.value_or(Size{});
    const Size learned{learnWidth ? seen.width : before.width, learnHeight ? seen.height : before.height};
    // A result within one point of the known minimum counts as no change.
    if (known && approxEqual(learned, *known, minSizeTolerance)) {
        return std::nullopt;
    }
    return learned;
}

std::optional<Size> relaxedMinSize(Size known, Size seen) {
    // Lowers each component to the seen size. The result is reported only if some component
    // dropped by more than one point: known 500x400 seen at 498x400 gives 498x400, while 499.5x400
    // gives nothing.
    const Size lowered = minSize(known, seen);
    if (known.width - lowered.width > minSizeTolerance || known.height - lowered.height > minSizeTolerance) {
        return lowered;
    }
    return std::nullopt;
}

std::optional<Size> snappedSize(const Rect& want, const Rect& seen) {
    // A window whose origin moved did not snap.
    if (!approxEqual(want.origin, seen.origin, snapOriginTolerance)) {
        return std::nullopt;
    }
    // When neither direction is more than half a point smaller than asked, the request was met and
    // nothing snapped.
    if (seen.width() >= want.width() - snapShrinkTolerance &&
        seen.height() >= want.height() - snapShrinkTolerance) {
        return std::nullopt;
    }
    // Smaller in some direction and at most one point larger in each means the window stopped at a
    // step. Asked for 800x600, a window seen at 792x601 returns 792x601, but one seen at 792x620
    // returns nothing.
    if (seen.width() <= want.width() + snapGrowTolerance &&
        seen.height() <= want.height() + snapGrowTolerance) {
        return seen.size;
    }
    return std::nullopt;
}

Size fit(Size size, Size cap) {
    return minSize(size, cap);
}

Size atLeast(Size size, std::optional<Size> floor) {
    return floor ? maxSize(size, *floor) : size;
}

} // namespace corvane::core
