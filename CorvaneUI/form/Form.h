#pragma once

#include "core/store/Modifier.h"
#include "platform/appkit/Appearance.h"
#include "platform/workspace/Workspace.h"

#include <QLabel>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QPushButton;
class QWidget;

// The form kit: the pieces the settings panes and the other windows are built of (rows of labels beside or
// above a control, sections in a group box, a stack of sections, a padded container, a push button), and
// the small questions several windows ask (the frontmost other application, the symbols of modifier keys,
// the running applications a list may offer). The views returned belong to whoever adds them to a view.
// Main thread only.
namespace corvane::ui {

// Point sizes of the system's regular and small control text.
inline constexpr double systemFontSize = 13;
inline constexpr double smallSystemFontSize = 11;

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
};

// A row: a title and a note beside the control (side by side), or above it (`stacked`). Texts already
// localised. The title becomes the control's accessibility label when the control declares none.
QWidget* formRow(const std::optional<QString>& title, QWidget* control,
                 const std::optional<QString>& note = std::nullopt, bool stacked = false);
// The rows in one group box with separator lines between them; with a title, a caption above the box.
QWidget* formSection(const std::optional<QString>& title, const std::vector<QWidget*>& rows);
// Sections one under the other; the footnote last, only when there is a section.
QWidget* formStack(const std::vector<QWidget*>& views, QWidget* footnote = nullptr);
// The view inside a container, `insets` from its edges; with `fill` it takes the container's whole inner
// size, without it keeps its own size at the top leading corner.
QWidget* paddedView(QWidget* view, EdgeInsets insets, bool fill);
// A push button that runs `action` when pressed, declared to accessibility with its title.
QPushButton* makeButton(const QString& title, std::function<void()> action);

// The symbols of the modifiers, always in the order control, option, shift, command ("⌃⌥⇧⌘").
std::string modifierSymbols(const core::ModifierSet& modifiers);
// The symbol and the English name of a modifier; never localised.
std::string_view modifierSymbol(core::Modifier modifier);
std::string_view modifierName(core::Modifier modifier);
// The modifiers in the order they are shown.
inline constexpr core::Modifier shownModifierOrder[] = {core::Modifier::control, core::Modifier::option,
                                                        core::Modifier::shift, core::Modifier::command};

// The frontmost running application, unless it is this one: the application to give the front back to
// when a window of ours closes.
std::optional<platform::workspace::RunningApplication> frontmostOtherApp();
// The running applications a list may offer: regular ones with a bundle identifier, neither this one nor
// one of `excluded`, each identifier once, sorted by name as the file viewer sorts.
std::vector<platform::workspace::RunningApplication> runningApps(const std::set<std::string>& excluded);

// The order the file viewer lists names in: letters without regard to case, runs of digits by their value
// ("Alpha 9" before "alpha 10").
bool finderLess(const QString& a, const QString& b);

// The key's text in the interface language.
QString localized(std::string_view key);
// The text without colons (":" and the full-width "：") and white space at both ends.
QString trimmedLabel(const QString& text);
// The text without ASCII colons at both ends.
QString withoutColons(const QString& text);

// A label that keeps to one line up to `maxWidth` points and wraps beyond it, as wide as its text needs.
class WrappingLabel : public QLabel {
public:
    WrappingLabel(const QString& text, int maxWidth);
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

private:
    int maxWidth_;
};

// A plain label that wraps at `maxWidth` points, in the system font at `pointSize`, optionally in the
// secondary label colour.
QLabel* wrappingLabel(const QString& text, double pointSize, double maxWidth, bool secondary);
// A label's style sheet: its text in the secondary label colour of the view's appearance.
QString secondaryTextStyle(const QWidget* view);
// Gives a view and its children the system colours of an appearance (window, control and text colours).
void applyAppearance(QWidget* view, platform::appkit::Appearance appearance);

} // namespace corvane::ui
