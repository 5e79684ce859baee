#pragma once

#include "app/engine/EngineFixture.h"

#include <map>
#include <mutex>

namespace corvane::test {

// A bar that also follows a dragged window by window-server moves, as the strip's bar does.
class MovingBar : public RecordingBar {
public:
    void move(double x, double y, double width) override;
    std::vector<Place> moves;
};

// The engine of EngineTest with bars that move, and the strip's move by window number, which the group move
// calls off the main queue.
class DragTest : public EngineTest {
public:
    void SetUp() override;

    std::shared_ptr<MovingBar> movingBar(const core::Uuid& id) const;
    // The calls of the move by window number so far.
    std::vector<Point> panelMoves();

private:
    std::mutex lock_;
    std::map<std::uint32_t, std::uint32_t> skirts_;
    std::vector<Point> panelMoves_;
};

} // namespace corvane::test
