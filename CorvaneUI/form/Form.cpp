/*
 * Builds the pieces of a settings form, along with small text and application helpers. formRow
 * places the title and note from labelStack above or beside a control, formSection joins rows into
 * a group box with hairlines and an optional caption, and formStack spaces sections into one
 * column. Secondary labels and hairlines carry the object names "secondary" and "separator", which
 * applyAppearance looks up to colour them, so the appearance is applied after the form is built.
 * formRow, formSection, formStack, paddedView, makeButton and runningApps assert that they run on
 * the main thread.
 */
#include "CorvaneUI/form/Form.h"

#include "CorvaneUI/form/GroupBox.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

namespace {

// Sizes are in pixels. A stacked row starts its control stackedTop below the row's top whether or
// not it has labels, and a beside row is at least besideMinHeight tall.
constexpr int rowInset = 12;
constexpr int labelSpacing = 2;
constexpr double stackedLabelWidth = 480;
constexpr double besideLabelWidth = 280;
constexpr int stackedTop = 10;
constexpr int stackedControlGap = 8;
constexpr int stackedBottom = 10;
constexpr int besideMinHeight = 36;
constexpr int besideControlMargin = 6;
constexpr int besideLabelMargin = 8;
constexpr int besideGap = 12;
constexpr int captionSpacing = 6;
constexpr int captionIndent = 4;
constexpr int stackSpacing = 18;
constexpr int footnoteSpacing = 10;

// A grid keeps its natural width in a stacked row; every other control spans the row.
bool isGrid(const QWidget* control) {
    // Only a widget whose own layout is a QGridLayout counts, so a widget without a layout is
    // never a grid.
    return control->layout() && dynamic_cast<const QGridLayout*>(control->layout());
}

// Answers nullptr when there is neither a title nor a note, so the caller lays out the control
// alone. Otherwise the title sits over the note, labelSpacing apart, and both wrap at maxWidth.
QWidget* labelStack(const std::optional<QString>& title, const std::optional<QString>& note, double maxWidth,
                    QWidget* control) {
    if (!title && !note) {
        return nullptr;
    }
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(labelSpacing);
    if (title) {
        layout->addWidget(wrappingLabel(*title, systemFontSize, maxWidth, false));
        // The title also names the control for accessibility. A control without an element becomes
        // a group labelled with the title, one with an empty label gets a copy with the title
        // filled in, and one already labelled keeps its label.
        const auto* declared = appkit::accessibility(control);
        if (!declared) {
            appkit::setAccessibility(
                control, appkit::AccessibilityElement{.role = "AXGroup", .label = title->toStdString()});
        } else if (declared->label.empty()) {
            auto element = *declared;
            element.label = title->toStdString();
            appkit::setAccessibility(control, element);
        }
    }
    if (note) {
        // The note is smaller and named secondary, so applyAppearance gives it the secondary label
        // colour.
        layout->addWidget(wrappingLabel(*note, smallSystemFontSize, maxWidth, true));
    }
    return stack;
}

} // namespace

// Stacked puts the labels above a control that spans the row. Otherwise the labels sit at the left
// and a stretch pushes the control to the right edge.
QWidget* formRow(const std::optional<QString>& title, QWidget* control, const std::optional<QString>& note,
                 bool stacked) {
    dispatch::assertMain();
    auto* row = new QWidget;
    QWidget* labels = labelStack(title, note, stacked ? stackedLabelWidth : besideLabelWidth, control);
    if (stacked) {
        auto* layout = new QVBoxLayout(row);
        // Without labels, the top margin becomes a spacing, so the control still begins 10 below
        // the row's top. With labels, the labels begin 10 below the top and the control 8 under
        // them.
        layout->setContentsMargins(rowInset, labels ? stackedTop : 0, rowInset, stackedBottom);
        layout->setSpacing(0);
        if (labels) {
            layout->addWidget(labels, 0, Qt::AlignLeft);
            layout->addSpacing(stackedControlGap);
        } else {
            layout->addSpacing(stackedTop);
        }
        // A grid is left-aligned at its natural width; any other control gets no alignment and so
        // spans the row.
        layout->addWidget(control, 0, isGrid(control) ? Qt::AlignLeft : Qt::Alignment());
        return row;
    }
    // The strut is 36 − 2×6 = 24, which with the 6-pixel margins gives the layout a least height
    // of 36, matching the widget's minimum.
    row->setMinimumHeight(besideMinHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowInset, besideControlMargin, rowInset, besideControlMargin);
    layout->setSpacing(besideGap);
    // The row asks for its least height too, so a one-line title beside a small control keeps it.
    layout->addStrut(besideMinHeight - 2 * besideControlMargin);
    if (labels) {
        // Adds 8 − 6 = 2 pixels above and below the labels, so their text sits 8 from the row's
        // edges while the control sits 6.
        labels->setContentsMargins(0, besideLabelMargin - besideControlMargin, 0,
                                   besideLabelMargin - besideControlMargin);
        layout->addWidget(labels, 0, Qt::AlignVCenter | Qt::AlignLeft);
    }
    layout->addStretch(1);
    layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    return row;
}

// Rows are separated by a one-pixel line inset rowInset on each side, with none before the first,
// so n rows get n − 1 lines. Without a title, the group box itself is answered.
QWidget* formSection(const std::optional<QString>& title, const std::vector<QWidget*>& rows) {
    dispatch::assertMain();
    auto* box = new GroupBox;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // A hairline filled with the separator colour of the appearance (applyAppearance).
            auto* line = new QFrame;
            line->setFrameShape(QFrame::NoFrame);
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            line->setObjectName(QStringLiteral("separator"));
            auto* holder = new QHBoxLayout;
            holder->setContentsMargins(rowInset, 0, rowInset, 0);
            holder->addWidget(line);
            layout->addLayout(holder);
        }
        layout->addWidget(rows[i]);
    }
    if (!title) {
        return box;
    }
    // With a title, the box is announced as a group of that name, and the answer becomes a column:
    // a small semibold caption indented 4, then the box 6 below it.
    appkit::setAccessibility(box,
                             appkit::AccessibilityElement{.role = "AXGroup", .label = title->toStdString()});
    auto* section = new QWidget;
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(captionSpacing);
    auto* caption = new QLabel(*title);
    caption->setFont(appkit::systemFont(smallSystemFontSize, appkit::SymbolWeight::semibold));
    // Named secondary so applyAppearance colours the caption like the other secondary text.
    caption->setObjectName(QStringLiteral("secondary"));
    caption->setContentsMargins(captionIndent, 0, 0, 0);
    stack->addWidget(caption);
    stack->addWidget(box);
    return section;
}

// Views go one under another, stackSpacing apart, with no spacing before the first or after the
// last.
QWidget* formStack(const std::vector<QWidget*>& views, QWidget* footnote) {
    dispatch::assertMain();
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (i > 0) {
            layout->addSpacing(stackSpacing);
        }
        layout->addWidget(views[i]);
    }
    // The call takes ownership of the footnote. With views, it is placed 10 below the last one and
    // left-aligned; with none, it is deleted, and the answer is an empty widget.
    if (footnote && !views.empty()) {
        layout->addSpacing(footnoteSpacing);
        layout->addWidget(footnote, 0, Qt::AlignLeft);
    } else if (footnote) {
        delete footnote;
    }
    return stack;
}

// The insets become the grid's margins, truncated to whole pixels. With fill the view takes the
// whole cell; otherwise it keeps its size hint at the top left.
QWidget* paddedView(QWidget* view, EdgeInsets insets, bool fill) {
    dispatch::assertMain();
    auto* container = new QWidget;
    auto* layout = new QGridLayout(container);
    layout->setContentsMargins(int(insets.leading), int(insets.top), int(insets.trailing),
                               int(insets.bottom));
    layout->addWidget(view, 0, 0, fill ? Qt::Alignment() : Qt::AlignTop | Qt::AlignLeft);
    return container;
}

QPushButton* makeButton(const QString& title, std::function<void()> action) {
    dispatch::assertMain();
    auto* button = new QPushButton(title);
    button->setFont(appkit::systemFont(systemFontSize));
    // The action is copied into the slot and checked on each click, so an empty function gives a
    // button that does nothing.
    QObject::connect(button, &QPushButton::clicked, [action] {
        if (action) {
            action();
        }
    });
    // An accessibility press goes through click(), so it emits clicked, runs the same action as a
    // mouse press and reports the press as handled.
    appkit::setAccessibility(button, appkit::AccessibilityElement{
                                         .role = "AXButton", .label = title.toStdString(), .press = [button] {
                                             button->click();
                                             return true;
                                         }});
    return button;
}

std::string_view modifierSymbol(core::Modifier modifier) {
    switch (modifier) {
    case core::Modifier::control:
        return "⌃";
    case core::Modifier::option:
        return "⌥";
    case core::Modifier::shift:
        return "⇧";
    case core::Modifier::command:
        return "⌘";
    }
    // A value outside the four cases answers an empty string.
    return "";
}

std::string_view modifierName(core::Modifier modifier) {
    switch (modifier) {
    case core::Modifier::control:
        return "Control";
    case core::Modifier::option:
        return "Option";
    case core::Modifier::shift:
        return "Shift";
    case core::Modifier::command:
        return "Command";
    }
    // As with the symbols, a value outside the four cases answers an empty string.
    return "";
}

// Concatenates the symbols of the modifiers present, in shownModifierOrder's order rather than the
// set's, so a given set always reads the same way. An empty set gives an empty string.
std::string modifierSymbols(const core::ModifierSet& modifiers) {
    std::string symbols;
    for (const auto modifier : shownModifierOrder) {
        if (modifiers.contains(modifier)) {
            symbols += modifierSymbol(modifier);
        }
    }
    return symbols;
}

// Answers the frontmost application only when it is another process. It answers nothing when no
// application is in front or when this one is.
std::optional<workspace::RunningApplication> frontmostOtherApp() {
    auto front = workspace::frontmostApplication();
    if (!front || front->pid == workspace::currentApplication().pid) {
        return std::nullopt;
    }
    return front;
}

// Lists the regular applications that have a bundle identifier, leaving out the excluded ones,
// this application and any later instance of a bundle identifier already listed.
std::vector<workspace::RunningApplication> runningApps(const std::set<std::string>& excluded) {
    dispatch::assertMain();
    const auto own = workspace::currentApplication().bundleID;
    std::vector<workspace::RunningApplication> apps;
    std::set<std::string> seen;
    for (auto& app : workspace::runningApplications()) {
        if (app.activationPolicy != workspace::ActivationPolicy::regular || !app.bundleID ||
            excluded.contains(*app.bundleID) || app.bundleID == own || !seen.insert(*app.bundleID).second) {
            continue;
        }
        apps.push_back(std::move(app));
    }
    // The sort is stable, so applications whose names compare equal keep the order
    // runningApplications gave them.
    std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) {
        return finderLess(QString::fromStdString(a.localizedName), QString::fromStdString(b.localizedName));
    });
    return apps;
}

// Runs of digits compare by value, and other characters compare one by one after case folding,
// with a locale-aware comparison. For example, "Tab 2" precedes "Tab 10" because the runs 2 and 10
// have one and two digits.
bool finderLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit()) {
                ++i;
            }
            while (j < b.size() && b[j].isDigit()) {
                ++j;
            }
            // Equal values compare equal whatever their leading zeros.
            QStringView runA = QStringView(a).sliced(startA, i - startA);
            QStringView runB = QStringView(b).sliced(startB, j - startB);
            while (runA.size() > 1 && runA.front() == u'0') {
                runA = runA.sliced(1);
            }
            while (runB.size() > 1 && runB.front() == u'0') {
                runB = runB.sliced(1);
            }
            // Once leading zeros are stripped, a shorter run is the smaller number, and runs of
            // equal length compare digit by digit. So 007 against 7 compares 7 with 7 and moves
            // on.
            if (runA.size() != runB.size()) {
                return runA.size() < runB.size();
            }
            if (const int order = runA.compare(runB); order != 0) {
                return order < 0;
            }
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y) {
            // Only the first differing character decides, compared on its own. Letters that fold
            // to the same character, such as a and A, never stop the loop.
            return QString::localeAwareCompare(QString(x), QString(y)) < 0;
        }
        ++i;
        ++j;
    }
    // When one string runs out, the one with fewer characters left is less. A proper prefix
    // precedes the longer name, and two names equal to the end are not less either way.
    return (a.size() - i) < (b.size() - j);
}

QString localized(std::string_view key) {
    return QString::fromStdString(core::L10n::t(key));
}

// Strips colons, full-width colons and white space from both ends while keeping inner ones. For
// example, " Name: " becomes "Name", and a text of only colons becomes empty.
QString trimmedLabel(const QString& text) {
    const auto trimmable = [](QChar c) { return c == u':' || c == u'：' || c.isSpace(); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmable(text[start])) {
        ++start;
    }
    while (end > start && trimmable(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// Unlike trimmedLabel, strips only ASCII colons and keeps spaces, so "::a b:" becomes "a b".
QString withoutColons(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u':') {
        ++start;
    }
    while (end > start && text[end - 1] == u':') {
        --end;
    }
    return text.mid(start, end - start);
}

// maxWidth is truncated to whole pixels, and the label takes no mouse or keyboard interaction. A
// secondary label is named for applyAppearance's colouring.
QLabel* wrappingLabel(const QString& text, double pointSize, double maxWidth, bool secondary) {
    auto* label = new WrappingLabel(text, int(maxWidth));
    label->setFont(appkit::systemFont(pointSize));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (secondary) {
        label->setObjectName(QStringLiteral("secondary"));
    }
    return label;
}

// Word wrap is on and the widget is never wider than maxWidth; sizeHint and heightForWidth keep
// the same limit.
WrappingLabel::WrappingLabel(const QString& text, int maxWidth) : QLabel(text), maxWidth_(maxWidth) {
    setWordWrap(true);
    setMaximumWidth(maxWidth);
}

// The hint is the unwrapped text width plus the horizontal margins, capped at maxWidth_, with the
// height the text needs at that width. For example, text 600 wide with a 480 limit hints 480 wide
// and as tall as wrapping at 480 makes it.
QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int natural = fontMetrics().size(0, text()).width() + margins.left() + margins.right();
    const int width = std::min(natural, maxWidth_);
    return {width, heightForWidth(width)};
}

int WrappingLabel::heightForWidth(int width) const {
    // The layout may offer more room than the label takes: it wraps at its own limit, never wider.
    return QLabel::heightForWidth(std::min(width, maxWidth_));
}

// Answers a style sheet that sets the text colour to the secondary label colour resolved for view,
// written with its alpha as #AARRGGBB.
QString secondaryTextStyle(const QWidget* view) {
    const auto colour = appkit::systemColor(appkit::SystemColor::secondaryLabel);
    return QStringLiteral("color: %1").arg(colour.resolved(view).name(QColor::HexArgb));
}

// Sets the palette roles from the system colours resolved for the appearance, then recolours
// descendants named secondary and separator. Only children present at the call are recoloured, so
// it must run again after new ones are added.
void applyAppearance(QWidget* view, appkit::Appearance appearance) {
    const auto colour = [appearance](appkit::SystemColor c) {
        return appkit::systemColor(c).resolved(appearance);
    };
    // Palettes only: a style sheet on the view would stop the palette from reaching its children.
    QPalette palette = view->palette();
    const QColor text = colour(appkit::SystemColor::label);
    palette.setColor(QPalette::Window, colour(appkit::SystemColor::windowBackground));
    palette.setColor(QPalette::Base, colour(appkit::SystemColor::controlBackground));
    palette.setColor(QPalette::AlternateBase, colour(appkit::SystemColor::alternatingContentBackground1));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, colour(appkit::SystemColor::tertiaryLabel));
    // Buttons get a fixed fill: a dark grey in the dark appearance and white in any other.
    palette.setColor(QPalette::Button, appearance == appkit::Appearance::darkAqua ? QColor(0x5a, 0x5a, 0x5e)
                                                                                  : QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Highlight, colour(appkit::SystemColor::accent));
    // Selected text is white in every appearance, drawn on the accent colour.
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, colour(appkit::SystemColor::separator));
    view->setPalette(palette);
    // Secondary labels change only WindowText and keep whatever else their palette already holds.
    for (auto* label : view->findChildren<QLabel*>(QStringLiteral("secondary"))) {
        QPalette own = label->palette();
        own.setColor(QPalette::WindowText, colour(appkit::SystemColor::secondaryLabel));
        label->setPalette(own);
    }
    for (auto* line : view->findChildren<QWidget*>(QStringLiteral("separator"))) {
        QPalette own = line->palette();
        own.setColor(QPalette::Window, colour(appkit::SystemColor::separator));
        line->setPalette(own);
    }
}

} // namespace corvane::ui
