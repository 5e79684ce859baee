#include "CorvaneUI/report/ReportForm.h"

#include "core/report/ReportText.h"
#include "core/text/L10n.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/FilePanel.h"
#include "platform/appkit/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <system_error>

namespace corvane::ui {

namespace appkit = platform::appkit;
using core::L10n;

namespace {

constexpr double smallFontSize = 11;
constexpr double regularFontSize = 13;

QString text(std::string_view key) {
    return QString::fromStdString(L10n::t(key));
}

// Sizes as the file system reports them; one that cannot be read counts as empty.
std::uint64_t totalSize(const std::vector<std::filesystem::path>& files) {
    std::uint64_t total = 0;
    for (const auto& file : files) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        total += error ? 0 : size;
    }
    return total;
}

} // namespace

const std::vector<std::string>& ReportForm::allowedTypes() {
    static const std::vector<std::string> types{"png",  "jpg", "jpeg", "gif", "heic",
                                                "webp", "mov", "mp4",  "m4v"};
    return types;
}

ReportForm::ReportForm() {
    auto* stack = new QVBoxLayout(this);
    // The alert lays the form out at its own size: the note field and the lines never overlap.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* explanation = new QLabel(text("app.report.yours"));
    explanation->setWordWrap(true);
    explanation->setFont(appkit::systemFont(smallFontSize));
    explanation->setFixedWidth(width);
    explanation->setMinimumHeight(explanation->heightForWidth(width));
    explanation_ = explanation;
    auto* prompt = new QLabel(text("app.report.notePrompt"));
    prompt->setFont(appkit::systemFont(regularFontSize));
    prompt_ = prompt;

    text_ = new QPlainTextEdit;
    text_->setFixedSize(width, noteHeight);
    text_->setFont(appkit::systemFont(regularFontSize));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_->setAccessibleName(text("app.report.notePrompt"));

    auto* row = new QHBoxLayout;
    auto* attachButton = new QPushButton(text("app.report.attach"));
    clear_ = new QPushButton(text("app.report.clear"));
    clear_->hide();
    connect(attachButton, &QPushButton::clicked, this, [this] { pick(); });
    connect(clear_, &QPushButton::clicked, this, [this] { removeAll(); });
    row->addWidget(attachButton);
    row->addWidget(clear_);
    row->addStretch();

    status_ = new QLabel;
    status_->setFont(appkit::systemFont(smallFontSize));
    status_->setFixedWidth(width);
    status_->setTextFormat(Qt::PlainText);

    stack->addWidget(explanation);
    stack->addSpacing(10 - stack->spacing());
    stack->addWidget(prompt);
    stack->addWidget(text_);
    stack->addLayout(row);
    stack->addWidget(status_);
    setStatus({}, false);
    adjustSize();
}

std::string ReportForm::note() const {
    return text_->toPlainText().toStdString();
}

QWidget* ReportForm::firstField() const {
    return text_;
}

QString ReportForm::statusText() const {
    return status_->text();
}

bool ReportForm::offersClear() const {
    return !clear_->isHidden();
}

void ReportForm::showEvent(QShowEvent* event) {
    // Colours follow the appearance of the window the form is shown in.
    const auto label = appkit::systemColor(appkit::SystemColor::label).resolved(this).name(QColor::HexArgb);
    explanation_->setStyleSheet(QStringLiteral("color: %1").arg(label));
    prompt_->setStyleSheet(QStringLiteral("color: %1").arg(label));
    setStatus(status_->text(), refused_);
    QWidget::showEvent(event);
}

void ReportForm::setStatus(const QString& line, bool refusal) {
    refused_ = refusal;
    const auto colour =
        appkit::systemColor(refusal ? appkit::SystemColor::systemRed : appkit::SystemColor::secondaryLabel);
    status_->setStyleSheet(QStringLiteral("color: %1").arg(colour.resolved(this).name(QColor::HexArgb)));
    // Tail truncation: the line never widens the form.
    status_->setText(status_->fontMetrics().elidedText(line, Qt::ElideRight, width));
}

void ReportForm::pick() {
    appkit::FilePanel panel(appkit::FilePanel::Kind::open);
    panel.allowsMultipleSelection = true;
    panel.canChooseDirectories = false;
    panel.allowedFileTypes = allowedTypes();
    QPointer<ReportForm> form(this);
    if (panel.runModal() != appkit::modalResponseOK || !form) {
        return;
    }
    std::vector<std::filesystem::path> urls(panel.urls().begin(), panel.urls().end());
    form->attach(urls);
}

void ReportForm::attach(const std::vector<std::filesystem::path>& urls) {
    if (urls.size() > core::reportFilesMax || totalSize(urls) > core::reportFilesBytes) {
        setStatus(text("app.report.tooBig"), true);
        return;
    }
    files_ = urls;
    refreshStatus();
}

void ReportForm::removeAll() {
    files_.clear();
    refreshStatus();
}

void ReportForm::refreshStatus() {
    if (files_.empty()) {
        setStatus({}, false);
    } else {
        const auto size =
            QLocale().formattedDataSize(static_cast<qint64>(totalSize(files_)), 1, QLocale::DataSizeSIFormat);
        setStatus(QString::fromStdString(L10n::t(
                      "app.report.attached", static_cast<std::int64_t>(files_.size()), size.toStdString())),
                  false);
    }
    clear_->setVisible(!files_.empty());
}

} // namespace corvane::ui
