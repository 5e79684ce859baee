#include "CorvaneUI/report/ReportForm.h"

#include "CorvaneUI/form/FilePanels.h"
#include "CorvaneUI/form/InterfaceLanguage.h"
#include "core/report/ReportText.h"
#include "core/text/L10n.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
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
constexpr int buttonSpacing = 6;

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

    auto* attachButton = new QPushButton(text("app.report.attach"));
    clear_ = new QPushButton(text("app.report.clear"));
    // The alert around the form is laid out before any pick: the place of the button that appears after
    // one is kept while it is hidden, beside the attach button where both fit the form's width, else under
    // it. A row that grew when it appeared ran past the alert's edge.
    QSizePolicy kept = clear_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    clear_->setSizePolicy(kept);
    clear_->hide();
    const bool sideBySide =
        attachButton->sizeHint().width() + buttonSpacing + clear_->sizeHint().width() <= width;
    QBoxLayout* row = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    row->setSpacing(buttonSpacing);
    connect(attachButton, &QPushButton::clicked, this, [this] { pick(); });
    connect(clear_, &QPushButton::clicked, this, [this] { removeAll(); });
    row->addWidget(attachButton, 0, Qt::AlignLeft);
    row->addWidget(clear_, 0, Qt::AlignLeft);
    row->addStretch();

    status_ = new QLabel;
    status_->setFont(appkit::systemFont(smallFontSize));
    status_->setFixedWidth(width);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the refusal whole, whatever the language: the alert is laid out once, before any pick.
    status_->setText(text("app.report.tooBig"));
    status_->setMinimumHeight(status_->heightForWidth(width));

    stack->addWidget(explanation);
    stack->addSpacing(10 - stack->spacing());
    stack->addWidget(prompt);
    stack->addWidget(text_);
    stack->addLayout(row);
    stack->addWidget(status_);
    setStatus({}, false);
    adjustSize();
}

ReportForm::~ReportForm() = default;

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
    status_->setText(line);
}

void ReportForm::pick() {
    if (panel_ && panel_->isShown()) {
        panel_->window().makeKeyAndOrderFront();
        return;
    }
    // A window of its own that nobody waits for: the note can be written on while it is open.
    panel_ = makeFilePanel(appkit::FilePanel::Kind::open);
    panel_->allowsMultipleSelection = true;
    panel_->canChooseDirectories = false;
    panel_->allowedFileTypes = allowedTypes();
    QPointer<ReportForm> form(this);
    auto* panel = panel_.get();
    panel_->begin([form, panel](appkit::ModalResponse response) {
        if (!form || response != appkit::modalResponseOK) {
            return;
        }
        form->attach({panel->urls().begin(), panel->urls().end()});
    });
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
        const auto size = interfaceLocale().formattedDataSize(static_cast<qint64>(totalSize(files_)), 1,
                                                              QLocale::DataSizeSIFormat);
        setStatus(QString::fromStdString(L10n::t(
                      "app.report.attached", static_cast<std::int64_t>(files_.size()), size.toStdString())),
                  false);
    }
    clear_->setVisible(!files_.empty());
}

} // namespace corvane::ui
