#pragma once

#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/store/SettingsStore.h"
#include "platform/appkit/Window.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A settings window over a store in a fresh home, on the simulated desktop with two installed, running
// applications (Notes and Mail) besides this one.
class SettingsFixture : public DesktopFixture {
protected:
    static constexpr platform::Pid notes = 501;
    static constexpr platform::Pid mail = 502;

    void SetUp() override;
    void TearDown() override;

    // Settings stored before the window opens.
    void preset(const std::function<void(core::Settings&)>& change);
    // Makes the controller and shows the window.
    void open(std::optional<ui::SettingsPane> pane = std::nullopt);
    // The control of the pane on show whose accessibility label is `label` (or whose object name is, for
    // controls without one).
    template <class T> T* control(const std::string& label) const {
        for (auto* widget : controller->paneView()->findChildren<QWidget*>()) {
            if (auto* match = dynamic_cast<T*>(widget);
                match && !widget->isHidden() && labelled(widget, label)) {
                return match;
            }
        }
        return nullptr;
    }
    static bool labelled(const QWidget* widget, const std::string& label);
    // "settings.json" as written, or none.
    std::optional<std::string> settingsFile() const;
    void installApp(platform::Pid pid, const std::string& bundleID, const std::string& name);

    std::unique_ptr<TempHome> home;
    std::unique_ptr<core::SettingsStore> store;
    std::unique_ptr<ui::SettingsWindowController> controller;
    int changes = 0;
};

// A list editor in a window of its own, as the panes hold it; what it hands on is kept in `handed`.
template <class Editor, class Value> class EditorFixture : public SettingsFixture {
protected:
    void TearDown() override {
        if (window) {
            window->setContentView(nullptr);
        }
        editor.reset();
        window.reset();
        SettingsFixture::TearDown();
    }
    std::function<void(Value)> keepHanded() {
        return [this](Value next) { handed.push_back(std::move(next)); };
    }
    void showInWindow() {
        window = std::make_unique<platform::appkit::Window>(Rect{0, 0, 420, 140});
        window->setContentView(editor.get());
        window->makeKeyAndOrderFront();
        desk->runUntilIdle();
    }

    std::unique_ptr<Editor> editor;
    std::unique_ptr<platform::appkit::Window> window;
    std::vector<Value> handed;
};

} // namespace corvane::test
