#pragma once

#include "platform/appkit/Appearance.h"
#include "platform/appkit/Image.h"

#include <QAbstractButton>

#include <cstdint>
#include <functional>
#include <string>

namespace corvane::ui {

// The small borderless button of the strip and its cells: an image in a tint, acting on the first click
// even while the strip's panel is not key.
class StripButton : public QAbstractButton {
public:
    StripButton(platform::appkit::Image image, std::function<void(StripButton&)> action,
                QWidget* parent = nullptr);

    // The text as accessibility label, tool tip and the image's description at once.
    void setLabel(const std::string& text);
    const std::string& label() const { return label_; }
    void setContentTintColor(platform::appkit::DynamicColor tint);
    const platform::appkit::Image& image() const { return image_; }
    // What the action acts on (a cell's close button carries its tab's window number).
    std::int64_t tag = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void declare();

    platform::appkit::Image image_;
    platform::appkit::DynamicColor tint_;
    std::string label_;
    std::function<void(StripButton&)> action_;
};

// A symbol at a point size in the semibold weight, described by `text`; an empty image when the symbol
// cannot be made.
platform::appkit::Image stripSymbol(std::string_view name, double pointSize, const std::string& text);

} // namespace corvane::ui
