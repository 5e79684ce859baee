/*
 * Checks an update feed on a timer or on request, fetching it over HTTP and, when it names a newer
 * version, letting the delegate decide whether to show it and opening its download page. Settings
 * are loaded once at construction and written back after every change. scheduleNext arms one
 * delayed background check, and its generation number makes any earlier armed check do nothing. A
 * check stamps lastCheck, sends the request and marks itself in flight; finished clears that and
 * re-arms the timer before judging the answer, so every outcome keeps the schedule going.
 */
#include "platform/system/FeedUpdater.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"
#include "platform/system/UpdateFeed.h"

#include <variant>

namespace platform::updates {

std::shared_ptr<FeedUpdater> FeedUpdater::make(std::shared_ptr<UpdaterDelegate> delegate,
                                               Environment environment) {
    // The constructor is private, so std::make_shared cannot reach it; going through make also
    // ensures a shared_ptr owns the object before scheduleNext or check call shared_from_this.
    return std::shared_ptr<FeedUpdater>(new FeedUpdater(std::move(delegate), std::move(environment)));
}

// settings_ reads environment_.settingsFile, which works only because environment_ is declared,
// and so initialised, before settings_.
FeedUpdater::FeedUpdater(std::shared_ptr<UpdaterDelegate> delegate, Environment environment)
    : delegate_(std::move(delegate)), environment_(std::move(environment)),
      settings_(loadUpdaterSettings(environment_.settingsFile)) {}

void FeedUpdater::save() {
    // A failed save is only logged; the settings in memory keep the new value.
    if (auto error = saveUpdaterSettings(environment_.settingsFile, settings_)) {
        system::log("Corvane: update settings not saved: " + *error);
    }
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool on) {
    settings_.automaticChecks = on;
    save();
    scheduleNext();
}

void FeedUpdater::setUpdateCheckInterval(std::chrono::seconds interval) {
    // A requested interval below shortestCheckInterval is stored as that minimum.
    settings_.checkInterval = std::max(interval, shortestCheckInterval);
    save();
    scheduleNext();
}

void FeedUpdater::setSendsSystemProfile(bool on) {
    // Nothing is ever sent beyond the feed request; the flag is only kept.
    settings_.sendsSystemProfile = on;
    save();
}

std::optional<std::string> FeedUpdater::clearFeedURLFromSettings() {
    // Moving out of an optional leaves it engaged with a moved-from string, so the reset is what
    // clears it; the file is written only when there was an address to remove.
    auto removed = std::move(settings_.feedURL);
    settings_.feedURL.reset();
    if (removed) {
        save();
    }
    return removed;
}

void FeedUpdater::start() {
    started_ = true;
    scheduleNext();
}

void FeedUpdater::scheduleNext() {
    // The counter is bumped before the early return, so switching automatic checks off also
    // disarms a check already waiting.
    const auto generation = ++schedule_;
    if (!started_ || !settings_.automaticChecks) {
        return;
    }
    const auto now = dispatch::wallNow();
    // With a last check at 10:00 and a one-hour interval, at 10:20 the delay is 40 minutes; at
    // 11:30 the difference is negative and clamped to zero, as with no last check, so the check
    // runs at once.
    const auto due = settings_.lastCheck ? *settings_.lastCheck + settings_.checkInterval : now;
    const auto delay = std::max(due - now, std::chrono::system_clock::duration::zero());
    std::weak_ptr<FeedUpdater> weak = shared_from_this();
    dispatch::asyncAfter(dispatch::mainQueue(), std::chrono::duration_cast<dispatch::Nanos>(delay),
                         [weak, generation] {
                             auto self = weak.lock();
                             // A check armed by an earlier call finds schedule_ moved on and does
                             // nothing; a destroyed updater makes lock fail.
                             if (self && self->schedule_ == generation) {
                                 self->checkForUpdatesInBackground();
                             }
                         });
}

void FeedUpdater::checkForUpdates() {
    check(/*userInitiated*/ true);
}

void FeedUpdater::checkForUpdatesInBackground() {
    check(/*userInitiated*/ false);
}

void FeedUpdater::check(bool userInitiated) {
    if (!canCheckForUpdates()) {
        return;
    }
    auto delegate = delegate_.lock();
    // The delegate's address wins; the stored one is used only when the delegate is gone or names
    // none.
    auto feed = delegate ? delegate->feedURL() : std::nullopt;
    if (!feed) {
        feed = settings_.feedURL;
    }
    // The stamp is taken even when no request follows, so a missing address is retried only after
    // a full interval.
    settings_.lastCheck = dispatch::wallNow();
    save();
    if (!feed) {
        system::log("Corvane: update check skipped: no feed address");
        scheduleNext();
        return;
    }
    // While this is set, canCheckForUpdates is false, so no second check starts before finished
    // runs.
    inFlight_ = true;
    std::weak_ptr<FeedUpdater> weak = shared_from_this();
    http::send({.url = *feed, .timeout = feedTimeout, .maxResponseBytes = feedBytesMax},
               [weak, userInitiated](const http::Result& result) {
                   if (auto self = weak.lock()) {
                       self->finished(result, userInitiated);
                   }
               });
}

void FeedUpdater::finished(const http::Result& result, bool userInitiated) {
    inFlight_ = false;
    scheduleNext();
    std::string problem;
    std::optional<UpdateInfo> offer;
    if (result.error) {
        problem = result.error->description;
    } else if (result.response->status != 200) {
        problem = "the feed answered status " + std::to_string(result.response->status);
    } else {
        auto parsed = parseFeed(result.response->body);
        if (auto* info = std::get_if<UpdateInfo>(&parsed)) {
            offer = std::move(*info);
        } else {
            problem = std::get<std::string>(parsed);
        }
    }
    if (!offer) {
        system::log("Corvane: update check failed: " + problem);
        return;
    }
    // Anything other than a plain true ends the check silently.
    if (isNewerVersion(offer->displayVersion, environment_.currentVersion) != true) {
        return;
    }
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    // A check the user asked for always shows; a scheduled one shows only if the delegate agrees,
    // and the delegate is told the outcome either way.
    const bool show = userInitiated || delegate->shouldShowScheduledUpdate(*offer, /*immediateFocus*/ false);
    delegate->willHandleShowingUpdate(show, *offer, userInitiated);
    if (show && environment_.openPage) {
        environment_.openPage(offer->downloadPage);
    }
}

} // namespace platform::updates
