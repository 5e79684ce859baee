#include "Corvane/session/Session.h"

#include <utility>

namespace corvane::app {

std::shared_ptr<Session> Session::make(std::shared_ptr<Engine> engine) {
    return std::shared_ptr<Session>(new Session(std::move(engine)));
}

Session::Session(std::shared_ptr<Engine> engine) : engine(std::move(engine)) {}

Session::~Session() = default;

void Session::load() {}

void Session::save() {}

std::string Session::restore(bool) {
    return {};
}

std::string Session::ungroupAll(bool, bool) {
    return {};
}

void Session::scheduleRetry(std::chrono::milliseconds) {}

bool Session::awaits(const std::string&) const {
    return false;
}

void Session::noteGone(const core::TabGroup&) {}

} // namespace corvane::app
