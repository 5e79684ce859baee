#include "core/store/StateFileWriter.h"

#include "core/store/AtomicFile.h"
#include "core/store/SavedState.h"

#include <string_view>
#include <utility>

namespace corvane::core {

std::optional<std::size_t> StateFileWriter::kept(const TabGroup& group, std::size_t position,
                                                 std::vector<bool>& taken) const {
    auto fits = [&](std::size_t k) { return !taken[k] && pieces_[k].group.id == group.id; };
    std::size_t k = position;
    if (k >= pieces_.size() || !fits(k)) {
        // Groups keep their order; only one that came or went shifts the others.
        k = 0;
        while (k < pieces_.size() && !fits(k)) {
            ++k;
        }
    }
    if (k >= pieces_.size() || !(pieces_[k].group == group)) {
        return std::nullopt;
    }
    taken[k] = true;
    return k;
}

void StateFileWriter::save(const std::filesystem::path& url, std::int32_t zarnPID,
                           const std::vector<TabGroup>& groups, const std::vector<TabGroup>& leftovers) {
    // First every group's text, kept or new; encoding may throw, and the kept texts must then stay whole.
    std::vector<std::optional<std::size_t>> keptAt;
    std::vector<std::string> fresh;
    std::vector<bool> taken(pieces_.size(), false);
    for (const auto* list : {&groups, &leftovers}) {
        for (const auto& group : *list) {
            keptAt.push_back(kept(group, keptAt.size(), taken));
            if (!keptAt.back()) {
                fresh.push_back(stateGroupText(group));
            }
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
