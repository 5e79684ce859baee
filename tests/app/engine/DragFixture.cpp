/*
 * Gives the engine fixture bars that follow a dragged window. The engine is rebuilt with a bar
 * factory that records each MovingBar and maps its panel to its skirt. It also gets a
 * move-by-window-number callback that records each move and moves the panel and its skirt. That
 * callback runs off the main queue, so the map and the list of moves are guarded by one mutex.
 */
#include "app/engine/DragFixture.h"

#include "platform/cg/OwnWindows.h"

namespace corvane::test {

namespace cg = platform::cg;

namespace {

// The panel sits this far above the skirt. move(100, 70, 800) puts the panel at (100, 40) and the
// skirt at (100, 70).
constexpr double stripHeight = 30;

} // namespace

void MovingBar::move(double x, double y, double width) {
    moves.push_back({x, y, width});
    cg::moveWindow(panel, {x, y - stripHeight});
    cg::moveWindow(skirt, {x, y});
}

void DragTest::SetUp() {
    EngineTest::SetUp();
    engine = app::Engine::make({[this] {
                                    auto bar = std::make_shared<MovingBar>();
                                    bars.push_back(bar);
                                    std::lock_guard held(lock_);
                                    // The panel is mapped to its skirt so that a later move by the
                                    // panel's number can also move the matching skirt.
                                    skirts_[bar->panel] = bar->skirt;
                                    return bar;
                                },
                                nullptr,
                                [this](std::uint32_t panel, double x, double y) {
                                    std::lock_guard held(lock_);
                                    panelMoves_.push_back({x, y});
                                    cg::moveWindow(panel, {x, y - stripHeight});
                                    // A panel with no recorded skirt is moved alone.
                                    if (const auto skirt = skirts_.find(panel); skirt != skirts_.end()) {
                                        cg::moveWindow(skirt->second, {x, y});
                                    }
                                }});
    engine->onSave = [this] { ++saves; };
    engine->onChange = [this] { ++changes; };
    engine->onWindowGone = [this](const core::TabGroup& g) { gone.push_back(g); };
}

std::shared_ptr<MovingBar> DragTest::movingBar(const core::Uuid& id) const {
    // This is null when the group has no bar or its bar is not a MovingBar.
    return std::dynamic_pointer_cast<MovingBar>(engine->bar(id));
}

std::vector<Point> DragTest::panelMoves() {
    std::lock_guard held(lock_);
    // A copy is returned under the lock, since moves may still be appended from another queue.
    return panelMoves_;
}

} // namespace corvane::test
