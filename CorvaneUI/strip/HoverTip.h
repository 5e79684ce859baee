#pragma once

#include "platform/appkit/Window.h"
#include "platform/dispatch/WorkItem.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace corvane::ui {

// The small panel that shows, after the pointer rested on a tab or a strip button, the tab's title and
// application or the button's tool tip. The strip decides the text; the tip waits, shows, places and hides.
class HoverTip : public std::enable_shared_from_this<HoverTip> {
public:
    static constexpr std::chrono::milliseconds delay{700};

    static std::shared_ptr<HoverTip> make() { return std::make_shared<HoverTip>(); }
    ~HoverTip();

    // The text under the pointer now. The same text again changes nothing; another one hides the tip and
    // waits anew; none hides it.
    void update(std::optional<std::string> text);
    // A press: hidden until the text changes.
    void dismiss();
    void show();
    void hide();

    const std::optional<std::string>& text() const { return text_; }
    bool dismissed() const { return dismissed_; }
    bool isWaiting() const { return timer_ != nullptr; }
    bool isShown() const { return panel_ && panel_->isVisible(); }
    platform::appkit::Panel* panel() const { return panel_.get(); }

private:
    void forget();

    std::optional<std::string> text_;
    std::shared_ptr<platform::dispatch::WorkItem> timer_;
    std::unique_ptr<platform::appkit::Panel> panel_;
    std::unique_ptr<QWidget> view_;
    bool dismissed_ = false;
};

} // namespace corvane::ui
