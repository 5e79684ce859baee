#pragma once

#include <QWidget>

#include <chrono>
#include <memory>

namespace platform::dispatch {
class TimerSource;
}

// The indeterminate spinning progress indicator: spokes around a centre, the brightest one turning while
// the indicator animates, on the platform's clock. Not an accessibility element. Main thread only.
namespace platform::appkit {

class ProgressIndicator : public QWidget {
public:
    // The small control size's side, in points.
    static constexpr int smallSide = 16;
    static constexpr int spokes = 12;
    static constexpr std::chrono::milliseconds stepTime{83};

    explicit ProgressIndicator(int side = smallSide);
    ~ProgressIndicator() override;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timer_ != nullptr; }
    // The spoke drawn brightest now.
    int phase() const { return phase_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<dispatch::TimerSource> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int phase_ = 0;
};

} // namespace platform::appkit
