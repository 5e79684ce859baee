#include "core/store/StateFileWriter.h"

#include "core/store/AtomicFile.h"
#include "core/store/SavedState.h"

#include <string>
#include <string_view>
#include <utility>

namespace corvane::core {

namespace {

// The text of `group` made from the kept text of a group that differs from it in the shown tab only (a
// switch): the kept text with its one "active" member's number replaced. Nothing when the groups differ
// otherwise, or the member is not found once.
std::optional<std::string> textAfterSwitch(const TabGroup& kept, std::string_view keptText,
                                           const TabGroup& group) {
    TabGroup switched = kept;
    switched.active = group.active;
    if (!(switched == group)) {
        return std::nullopt;
    }
    // A quote inside a text is always escaped, so the key is found only where it is one.
    constexpr std::string_view key = "\"active\":";
    const auto at = keptText.find(key);
    if (at == std::string_view::npos || keptText.find(key, at + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const auto from = at + key.size();
    // "anchor" always follows "active": the number ends at the comma.
    const auto to = keptText.find(',', from);
    if (to == std::string_view::npos) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(keptText.size() + 8);
    text.append(keptText.substr(0, from)).append(std::to_string(group.active)).append(keptText.substr(to));
    return text;
}

} // namespace

std::optional<std::size_t> StateFileWriter::kept(const TabGroup& group, std::size_t position,
                                                 const std::vector<bool>& taken) const {
    auto fits = [&](std::size_t k) { return !taken[k] && pieces_[k].group.id == group.id; };
    std::size_t k = position;
    if (k >= pieces_.size() || !fits(k)) {
        // Groups keep their order; only one that came or went shifts the others.
        k = 0;
        while (k < pieces_.size() && !fits(k)) {
            ++k;
        }
    }
    return k < pieces_.size() ? std::optional(k) : std::nullopt;
}

void StateFileWriter::save(const std::filesystem::path& url, std::int32_t zarnPID,
                           const std::vector<TabGroup>& groups, const std::vector<TabGroup>& leftovers) {
    // First every group's text, kept or new; encoding may throw, and the kept texts must then stay whole.
    std::vector<std::optional<std::size_t>> keptAt;
    std::vector<std::string> fresh;
    std::vector<bool> taken(pieces_.size(), false);
    for (const auto* list : {&groups, &leftovers}) {
        for (const auto& group : *list) {
            const auto k = kept(group, keptAt.size(), taken);
            if (k && pieces_[*k].group == group) {
                taken[*k] = true;
                keptAt.push_back(k);
                continue;
            }
            keptAt.push_back(std::nullopt);
            auto text = k ? textAfterSwitch(pieces_[*k].group, pieces_[*k].text, group) : std::nullopt;
            fresh.push_back(text ? std::move(*text) : stateGroupText(group));
        }
    }
    std::vector<Piece> pieces;
    pieces.reserve(keptAt.size());
    std::size_t next = 0;
    for (const auto* list : {&groups, &leftovers}) {
        for (const auto& group : *list) {
            if (const auto k = keptAt[pieces.size()]) {
                pieces.push_back(std::move(pieces_[*k]));
            } else {
                pieces.push_back({group, std::move(fresh[next++])});
            }
        }
    }
    pieces_ = std::move(pieces);
    std::vector<std::string_view> texts;
    texts.reserve(pieces_.size());
    for (const auto& piece : pieces_) {
        texts.emplace_back(piece.text);
    }
    stateFileText(zarnPID, texts, next_);

    const auto stamp = platform::system::fileStamp(url);
    const bool ours = written_ && written_->url == url && stamp == written_->stamp;
    if (ours && written_->text == next_) {
        return;
    }
    // Until the new file stands, what is on disk is not known for sure.
    std::string spare = written_ ? std::move(written_->text) : std::string();
    written_.reset();
    if (ours) {
        replaceOwnFileAtomically(url, next_);
    } else {
        writeFileAtomically(url, next_);
    }
    if (const auto now = platform::system::fileStamp(url)) {
        written_ = Written{url, std::move(next_), *now};
    }
    next_ = std::move(spare);
}

} // namespace corvane::core
