#pragma once

#include "core/store/SettingsStore.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QSlider;
class QTableWidget;
class QWidget;

namespace platform::appkit {
class Alert;
class FilePanel;
class Window;
} // namespace platform::appkit

namespace corvane::ui {

enum class SettingsPane { general = 0, grouping = 1, shortcuts = 2 };
inline constexpr SettingsPane allSettingsPanes[] = {SettingsPane::general, SettingsPane::grouping,
                                                    SettingsPane::shortcuts};
// The pane of a raw value (a sidebar row); none outside 0 to 2.
std::optional<SettingsPane> settingsPane(int rawValue);

// The settings window: a sidebar of panes with the version line under it, and the pane on show. Every value
// shown is read from the store whenever a pane is built, and every change is one update of the store, which
// writes the file and tells the rest of the application. Closing only orders the window out. Main thread
// only.
//
// The window and sidebar live in SettingsWindowController.cpp, each pane in a file of its own
// (SettingsGeneralPane.cpp, SettingsGroupingPane.cpp, SettingsShortcutsPane.cpp) and the settings file's
// export and import in SettingsTransferActions.cpp.
class SettingsWindowController {
public:
    using Pane = SettingsPane;

    static constexpr double windowWidth = 760;
    static constexpr double initialHeight = 600;
    static constexpr double sidebarWidth = 180;
    static constexpr double minimumPaneHeight = 320;
    static constexpr int paneTop = 16;
    static constexpr int paneSide = 24;
    static constexpr int paneBottom = 24;

    explicit SettingsWindowController(core::SettingsStore& store);
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;
    ~SettingsWindowController();

    // That pane, or the current one again when none is given, built afresh from the store; the window in
    // front and key.
    void show(std::optional<Pane> pane = std::nullopt);
    // Makes the pane current and rebuilds the content in the current language.
    void select(Pane pane);
    // "Corvane" and the bundle's short version, when the bundle has one.
    std::optional<std::string> versionLine() const;
    // Fits the window's height to the pane, keeping its top edge where it is.
    void fitWindow(QWidget* paneView);

    // Panes, built from the store's current settings.
    QWidget* generalPane();
    QWidget* groupingPane();
    QWidget* shortcutsPane();
    QCheckBox* modifierCheckbox(core::Modifier modifier);
    // Refills the key grid from the current settings.
    void refreshShortcutList();

    // Control actions, each one update of the store.
    void launchAtLogin(QAbstractButton* sender);
    void restoreOnLaunch(QAbstractButton* sender);
    void checkForUpdates(QAbstractButton* sender);
    void perTabSize(QAbstractButton* sender);
    void barAppearance(QComboBox* sender);
    void closeButton(QComboBox* sender);
    void language(QComboBox* sender);
    void exportSettings();
    void importSettings();
    void dragModifier(QComboBox* sender);
    void holdTime(QSlider* sender);
    void hotkeyModifier(QCheckBox* sender);
    void numberKeys(QAbstractButton* sender);
    void findShortcut(QAbstractButton* sender);

    // Adopts the settings document at `path` (the import panel's choice); false, with the failure alert as a
    // sheet, when it is no readable settings document.
    bool importFile(const std::string& path);

    core::SettingsStore& store;
    // Asked before launch at login is stored; answers whether the system took the change.
    std::function<bool(bool)> onLaunchAtLoginChange;
    Pane pane = Pane::general;

    platform::appkit::Window& window() const { return *window_; }
    QTableWidget& sidebar() const { return *sidebar_; }
    QLabel& footer() const { return *footer_; }
    QWidget& content() const { return *content_; }
    // The pane on show.
    QWidget* paneView() const { return paneView_; }
    // The key grid of the shortcuts pane; a new one each time that pane is built.
    QWidget* shortcutList() const { return shortcutList_; }

private:
    void buildWindow();
    void reloadSidebar();
    void sidebarSelectionChanged();
    QWidget* buildPane(Pane pane);
    void refreshAppearance();
    // The sidebar's rows, the current pane's drawn as selected.
    void paintSidebarCells();
    // An alert with one button, as a sheet on the window.
    void showAlert(const std::string& message, const std::string& information);
    // The alert on the next turn of the main loop, once a sheet in front of it has gone.
    void alertLater(const std::string& message, const std::string& information);
    void adoptLanguage(core::Language language);

    std::unique_ptr<QWidget> root_;
    QWidget* sidebarView_ = nullptr;
    QTableWidget* sidebar_ = nullptr;
    QLabel* footer_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* paneView_ = nullptr;
    QWidget* shortcutList_ = nullptr;
    std::unique_ptr<platform::appkit::Window> window_;
    // The panel and the alert shown as sheets on the window, kept while they show.
    std::unique_ptr<platform::appkit::FilePanel> panel_;
    std::unique_ptr<platform::appkit::Alert> alert_;
    // Weak handle for panel completions and deferred work that may outlive the controller.
    std::shared_ptr<SettingsWindowController*> alive_;
    bool reloading_ = false;
};

} // namespace corvane::ui
