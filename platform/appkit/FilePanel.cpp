/*
 * Open and save panels built from Qt widgets, with answers reported through a modal session, a
 * sheet or a completion. FilePanel::show builds a fresh FilePanelView from the panel's public
 * fields each time the panel is shown. The view lists the folder and sends a double-click, the OK
 * button and Return to confirm, and the Cancel button and Escape to FilePanel::cancel. confirm
 * turns the name field or the selection into paths for choose, which checks them, stores them in
 * urls_ and calls end. end records the response, hides the window, stops any modal session, ends
 * the sheet and then runs the completion. Two statics are shared by every panel: the list of shown
 * panels that openFilePanels copies, and the responder that runModal calls.
 */
#include "platform/appkit/FilePanel.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/ModalSession.h"
#include "platform/dispatch/Dispatch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform::appkit {

namespace fs = std::filesystem;

namespace {

constexpr int panelWidth = 520;
constexpr int panelHeight = 360;

// One responder for the whole program; an empty function means modal panels wait for a real
// answer.
std::function<void(FilePanel&)>& responder() {
    static std::function<void(FilePanel&)> r;
    return r;
}

// Panels join this list in show, at most once, and leave it in end and in the destructor, so it
// never holds a destroyed panel.
std::vector<FilePanel*>& shown() {
    static std::vector<FilePanel*> panels;
    return panels;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "/";
}

// Each byte goes through unsigned char because std::tolower is undefined for negative char values;
// extensions then compare without case, so "A.JSON" matches "json".
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

// The panel's content: the folder, its entries, the name field of a save panel and the two buttons.
class FilePanelView : public QWidget {
public:
    explicit FilePanelView(FilePanel& panel) : panel_(panel) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        if (!panel.message.empty()) {
            column->addWidget(new QLabel(QString::fromStdString(panel.message)));
        }
        folder_ = new QLabel;
        column->addWidget(folder_);
        list_ = new QListWidget;
        list_->setSelectionMode(panel.allowsMultipleSelection ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection);
        // A name ending in "/" is a folder: the slash is dropped and the panel moves into that
        // folder; any other entry confirms, as OK would.
        QObject::connect(list_, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* item) {
            const auto name = item->text().toStdString();
            if (!name.empty() && name.back() == '/') {
                show(fs::path(directory_) / name.substr(0, name.size() - 1));
            } else {
                confirm();
            }
        });
        column->addWidget(list_, 1);
        // name_ exists only on a save panel, and confirm relies on that to choose between the
        // typed name and the selection.
        if (panel.kind() == FilePanel::Kind::save) {
            name_ = new QLineEdit(QString::fromStdString(panel.nameFieldStringValue));
            column->addWidget(name_);
        }
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* cancel = new QPushButton(
            QString::fromStdString(panel.cancelTitle.empty() ? std::string("Cancel") : panel.cancelTitle));
        QObject::connect(cancel, &QPushButton::clicked, [this] { panel_.cancel(); });
        const std::string prompt = !panel.prompt.empty()                   ? panel.prompt
                                   : panel.kind() == FilePanel::Kind::save ? "Save"
                                                                           : "Open";
        auto* ok = new QPushButton(QString::fromStdString(prompt));
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { confirm(); });
        row->addWidget(cancel);
        row->addWidget(ok);
        column->addLayout(row);
        // Showing the start folder last fills the list only after every widget exists.
        show(panel.directory.empty() ? homeFolder() : panel.directory);
    }

    // Rebuilds the list from scratch: names starting with "." are skipped, folders are always
    // listed, and files only when allowed. Folders come first, then files, each sorted byte by
    // byte. For example, ".x", "b.txt", "a" (a folder) and "c.json" with the types {"json"} give
    // "a/", "c.json". An error while reading the folder ends the loop and keeps the entries read
    // so far.
    void show(const fs::path& folder) {
        directory_ = folder.string();
        folder_->setText(QString::fromStdString(directory_));
        list_->clear();
        entries_.clear();
        std::error_code error;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || name.front() == '.') {
                continue;
            }
            std::error_code kindError;
            // If the entry's kind cannot be read, is_directory reports false, so the entry is
            // treated as a file and filtered.
            if (it->is_directory(kindError)) {
                folders.push_back(name + "/");
            } else if (panel_.allowed(it->path().string())) {
                files.push_back(name);
            }
        }
        std::sort(folders.begin(), folders.end());
        std::sort(files.begin(), files.end());
        // entries_ mirrors the list widget so listedEntries can report exactly what is shown.
        entries_ = folders;
        entries_.insert(entries_.end(), files.begin(), files.end());
        for (const auto& entry : entries_) {
            list_->addItem(QString::fromStdString(entry));
        }
    }

    // With nothing selected on an open panel, chosen stays empty, choose refuses it, and the user
    // hears a beep while the panel stays open.
    void confirm() {
        std::vector<std::string> chosen;
        if (name_) {
            chosen.push_back((fs::path(directory_) / name_->text().toStdString()).string());
        } else {
            for (auto* item : list_->selectedItems()) {
                std::string name = item->text().toStdString();
                if (!name.empty() && name.back() == '/') {
                    name.pop_back();
                }
                chosen.push_back((fs::path(directory_) / name).string());
            }
        }
        if (!panel_.choose(chosen)) {
            beep();
        }
    }

    const std::vector<std::string>& entries() const { return entries_; }

protected:
    // Return and Escape reach the panel from any child that leaves them (the list, the name field).
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            panel_.cancel();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            confirm();
            event->accept();
            return;
        }
        // Any other key goes on to the default handling.
        QWidget::keyPressEvent(event);
    }

private:
    // The panel owns this view through view_, so the reference never outlives it.
    FilePanel& panel_;
    QLabel* folder_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::string directory_;
    std::vector<std::string> entries_;
};

FilePanel::FilePanel(Kind kind) : kind_(kind) {}

// Leaving the shown list first keeps openFilePanels from ever returning this panel, and a modal
// session still running on it is stopped before the window goes.
FilePanel::~FilePanel() {
    std::erase(shown(), this);
    if (stopModal_) {
        stopModal_();
    }
    window_.reset();
}

// Made on first use at the origin with a fixed size; runModal and begin center it afterwards.
Window& FilePanel::window() {
    if (!window_) {
        window_ = std::make_unique<Window>(Rect{0, 0, panelWidth, panelHeight}, StyleMask::titled);
        window_->setLevel(cg::floatingWindowLevel);
    }
    return *window_;
}

// False before the window has been made.
bool FilePanel::isShown() const {
    return window_ && window_->isVisible();
}

void FilePanel::show() {
    Window& w = window();
    // Built afresh from the fields at every showing.
    auto view = std::make_unique<FilePanelView>(*this);
    w.setContentView(view.get());
    view_ = std::move(view);
    w.describe = [this] {
        cf::Array entries;
        for (const auto& entry : listedEntries()) {
            entries.emplace_back(entry);
        }
        return cf::Value(cf::Dictionary{{"role", kind_ == Kind::save ? "AXSavePanel" : "AXOpenPanel"},
                                        {"title", message},
                                        {"entries", std::move(entries)}});
    };
    // A previous answer is cleared so it cannot satisfy runModal's stop test or be read as this
    // showing's result.
    urls_.clear();
    response_.reset();
    w.makeKeyAndOrderFront();
    if (std::find(shown().begin(), shown().end(), this) == shown().end()) {
        shown().push_back(this);
    }
}

// The session stops once an answer has been recorded or the window is no longer visible. If the
// window is closed without an answer, the result is Cancel.
ModalResponse FilePanel::runModal() {
    dispatch::assertMain();
    window().center();
    activate();
    show();
    runModalSession(
        [this] {
            if (responder()) {
                responder()(*this);
            }
        },
        [this] { return response_.has_value() || !isShown(); }, [this] { cancel(); }, stopModal_);
    return response_.value_or(modalResponseCancel);
}

void FilePanel::beginSheetModal(Window& parent, std::function<void(ModalResponse)> completion) {
    dispatch::assertMain();
    // The sheet is begun before showing, so the panel is placed above its parent only once it is
    // visible.
    sheet_.begin(window(), parent, std::move(completion));
    show();
    window().orderWindow(cg::WindowOrder::above, parent.windowNumber());
}

void FilePanel::begin(std::function<void(ModalResponse)> completion) {
    dispatch::assertMain();
    // Stored for end, which runs it once when the user confirms or cancels.
    completion_ = std::move(completion);
    window().center();
    activate();
    show();
}

std::optional<std::string> FilePanel::url() const {
    return urls_.empty() ? std::nullopt : std::optional(urls_.front());
}

// Compares the dotted, lowercased extension, so "notes.TXT" passes {"txt"} and a name without an
// extension fails whenever types are set.
bool FilePanel::allowed(const std::string& path) const {
    if (allowedFileTypes.empty()) {
        return true;
    }
    const std::string extension = lower(fs::path(path).extension().string());
    return std::any_of(allowedFileTypes.begin(), allowedFileTypes.end(),
                       [&](const std::string& type) { return extension == "." + lower(type); });
}

bool FilePanel::choose(const std::vector<std::string>& paths) {
    dispatch::assertMain();
    // Answers to a panel that is not showing, and empty choices, are refused, so an old answer
    // cannot end a later showing.
    if (!isShown() || paths.empty()) {
        return false;
    }
    std::vector<std::string> chosen;
    std::error_code error;
    if (kind_ == Kind::save) {
        // A path ending in a separator has an empty file name and is refused.
        if (paths.size() != 1 || fs::path(paths.front()).filename().empty()) {
            return false;
        }
        fs::path path = paths.front();
        if (!fs::is_directory(path.parent_path(), error)) {
            return false;
        }
        // With no types set, allowed is always true, so front() is reached only when the list is
        // non-empty. "/tmp/report" with {"json", "csv"} becomes "/tmp/report.json", and
        // "/tmp/report.txt" becomes "/tmp/report.txt.json".
        if (!allowed(path.string())) {
            path += "." + allowedFileTypes.front();
        }
        chosen.push_back(path.string());
    } else {
        if (paths.size() > 1 && !allowsMultipleSelection) {
            return false;
        }
        for (const auto& path : paths) {
            const bool folder = fs::is_directory(path, error);
            const bool file = !folder && fs::exists(path, error);
            // A path that neither exists nor names a folder is refused. One refused path rejects
            // the whole choice, and urls_ keeps its old value.
            if ((folder && !canChooseDirectories) || (file && (!canChooseFiles || !allowed(path))) ||
                (!folder && !file)) {
                return false;
            }
            chosen.push_back(path);
        }
    }
    urls_ = std::move(chosen);
    end(modalResponseOK);
    return true;
}

void FilePanel::cancel() {
    // Does nothing when the panel is not showing, so a second cancel does not run the completion
    // again.
    if (isShown()) {
        urls_.clear();
        end(modalResponseCancel);
    }
}

std::vector<std::string> FilePanel::listedEntries() const {
    // Empty before the first showing.
    return view_ ? view_->entries() : std::vector<std::string>{};
}

void FilePanel::end(ModalResponse response) {
    // Recorded first, so the modal session's stop test sees the answer when stopModal_ runs.
    response_ = response;
    window_->orderOut();
    std::erase(shown(), this);
    if (stopModal_) {
        stopModal_();
    }
    sheet_.end(response);
    // The completion may end the panel: nothing of it is touched afterwards.
    if (auto completion = std::exchange(completion_, nullptr)) {
        completion(response);
    }
}

void setFilePanelResponder(std::function<void(FilePanel&)> r) {
    responder() = std::move(r);
}

// Returns a copy, so a caller may end panels while it walks the result.
std::vector<FilePanel*> openFilePanels() {
    return shown();
}

} // namespace platform::appkit
