#include "platform/appkit/Bundle.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace platform::appkit {

namespace {

// The panel's size in points; the window is centred when it is first made.
constexpr double aboutWidth = 280;
constexpr double aboutHeight = 240;
constexpr double iconSize = 64;

struct About {
    std::unique_ptr<QWidget> view;
    std::unique_ptr<Window> window;
    std::vector<std::string> texts;
};

// Never destroyed: at exit the panel's widgets would be torn down after the framework's own tables.
About& about() {
    static auto* a = new About;
    return *a;
}

} // namespace

cf::Dictionary mainBundleInfo() {
    return cf::Dictionary{
        {"CFBundleIdentifier", cf::Value(std::string("kr.halvory.corvane"))},
        {"CFBundleName", cf::Value(std::string("Corvane"))},
        {"CFBundleShortVersionString", cf::Value(std::string(CORVANE_SHORT_VERSION))},
        {"CFBundleVersion", cf::Value(std::string(CORVANE_BUNDLE_VERSION))},
        {"NSHumanReadableCopyright",
         cf::Value(std::string("Copyright \u00a9 2026 Halvory. All rights reserved."))},
    };
}

// Ignores the name and always answers no image.
std::optional<Image> bundleImage(std::string_view) {
    return std::nullopt;
}

void orderFrontStandardAboutPanel(const AboutOptions& options) {
    dispatch::assertMain();
    About& a = about();
    std::string copyright = options.copyright;
    if (copyright.empty()) {
        copyright = mainBundleInfo()["NSHumanReadableCopyright"].asString().value_or("");
    }
    a.texts = {options.applicationName,
               "Version " + options.applicationVersion + " (" + options.version + ")", copyright};
    auto view = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(view.get());
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(
        QPixmap::fromImage(options.applicationIcon.value_or(applicationIconOfThisBundle(iconSize)).pixels));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    // One font size per text, in order; texts always holds exactly three entries here.
    const double sizes[] = {14, 11, 10};
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
        auto* label = new QLabel(QString::fromStdString(a.texts[i]));
        label->setFont(systemFont(sizes[i], i == 0 ? SymbolWeight::bold : SymbolWeight::regular));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    if (!a.window) {
        a.window = std::make_unique<Window>(Rect{0, 0, aboutWidth, aboutHeight},
                                            StyleMask::titled | StyleMask::closable);
        a.window->center();
        // The panel is made afresh after it was closed.
        a.window->onWillClose = [] {
            // Deferred to the main queue, so the window is not destroyed while its own close
            // handling is still running.
            dispatch::async(dispatch::mainQueue(), [] {
                about().window.reset();
                about().view.reset();
                about().texts.clear();
            });
        };
    }
    // The previous view, if any, is freed only after the window holds the new one.
    a.window->setContentView(view.get());
    a.view = std::move(view);
    a.window->makeKeyAndOrderFront();
}

Window* aboutPanel() {
    return about().window.get();
}

std::vector<std::string> aboutPanelTexts() {
    return about().texts;
}

} // namespace platform::appkit
