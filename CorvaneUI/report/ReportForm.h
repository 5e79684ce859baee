#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform::appkit {
class FilePanel;
}

namespace corvane::ui {

// The accessory of a report alert: a note field, a button that attaches pictures or films and one that
// clears them, and a line saying what is attached or why a choice was refused. Main thread only.
class ReportForm : public QWidget {
public:
    ReportForm();
    ~ReportForm() override;

    // The kinds of files a report may carry (file name extensions).
    static const std::vector<std::string>& allowedTypes();
    static constexpr int width = 320;
    static constexpr int noteHeight = 90;

    // Offers a new set of attachments: taken whole when within the limits, refused whole otherwise.
    void attach(const std::vector<std::filesystem::path>& urls);
    // Opens the panel that picks the files, as a window of its own; the form goes on meanwhile.
    void pick();
    // The panel of the last pick while the form lives.
    platform::appkit::FilePanel* filePanel() const { return panel_.get(); }
    void removeAll();

    const std::vector<std::filesystem::path>& files() const { return files_; }
    std::string note() const;
    QWidget* firstField() const;
    // The line under the buttons, and whether it shows a refusal.
    QString statusText() const;
    bool showsRefusal() const { return refused_; }
    bool offersClear() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshStatus();
    void setStatus(const QString& text, bool refusal);

    std::vector<std::filesystem::path> files_;
    QLabel* explanation_ = nullptr;
    QLabel* prompt_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* status_ = nullptr;
    bool refused_ = false;
    std::unique_ptr<platform::appkit::FilePanel> panel_;
};

} // namespace corvane::ui
