#pragma once

#include "platform/appkit/Alert.h"
#include "platform/appkit/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Open and save panels: a folder's entries filtered by file type, a start folder, a custom prompt and
// message; shown application-modal (runModal), as a sheet on a window or as a window of its own that nobody
// waits for (both with a completion). Return confirms, Escape cancels. Tests and the desk's control answer
// them as a user would (choose, cancel); a modal panel on virtual time that nobody answered is cancelled.
// Main thread only.
namespace platform::appkit {

inline constexpr ModalResponse modalResponseCancel = 0;
inline constexpr ModalResponse modalResponseOK = 1;

class FilePanelView;

class FilePanel {
public:
    enum class Kind { open, save };
    explicit FilePanel(Kind kind);
    ~FilePanel();
    FilePanel(const FilePanel&) = delete;
    FilePanel& operator=(const FilePanel&) = delete;

    Kind kind() const { return kind_; }
    // File name extensions without the dot ("json"); empty allows every file.
    std::vector<std::string> allowedFileTypes;
    // The folder shown first; the home folder when empty.
    std::string directory;
    std::string prompt;      // the confirming button ("Open" or "Save" when empty)
    std::string cancelTitle; // the cancelling button ("Cancel" when empty)
    std::string message;
    // Save: the proposed file name.
    std::string nameFieldStringValue;
    // Open.
    bool allowsMultipleSelection = false;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;

    ModalResponse runModal();
    void beginSheetModal(Window& parent, std::function<void(ModalResponse)> completion);
    // Shows the panel as a window of its own, in front, and returns at once: the completion runs once when
    // the user confirms or cancels.
    void begin(std::function<void(ModalResponse)> completion);
    bool isShown() const;
    Window& window();

    // The chosen paths after OK (one for a save panel).
    const std::vector<std::string>& urls() const { return urls_; }
    std::optional<std::string> url() const;

    // As the user. Open: existing entries that pass the filters (one unless multiple selection is allowed).
    // Save: a path whose folder exists; the first allowed extension is added when missing. False (and the
    // panel stays) when the choice is not allowed.
    bool choose(const std::vector<std::string>& paths);
    void cancel();
    // The entries the panel lists for its folder now (names; folders end in "/").
    std::vector<std::string> listedEntries() const;

private:
    friend class FilePanelView;
    void show();
    void end(ModalResponse response);
    bool allowed(const std::string& path) const;

    Kind kind_;
    std::unique_ptr<FilePanelView> view_;
    std::unique_ptr<Window> window_;
    std::vector<std::string> urls_;
    std::optional<ModalResponse> response_;
    std::function<void()> stopModal_;
    std::function<void(ModalResponse)> completion_;
    Sheet sheet_;
};

// Answers modal file panels as they open (tests); nullptr removes it.
void setFilePanelResponder(std::function<void(FilePanel&)> responder);
std::vector<FilePanel*> openFilePanels();

} // namespace platform::appkit
