#pragma once

#include "platform/Backend.h"
#include "platform/dispatch/Dispatch.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Stands in front of the simulated desktop and records every accessibility attribute write (and counts the
// reads), so that a test can tell how often and in which order a window or application was written to. A
// write can be made to fail with a chosen code. Every other accessibility call goes straight to the desktop;
// the other families are the desktop's own.
namespace corvane::fixture {

namespace ax = platform::ax;
namespace cf = platform::cf;
using platform::Pid;

class RecordingBackend : public platform::AccessibilityBackend {
public:
    struct Write {
        platform::ax::ElementRef element;
        std::string attribute;
        platform::cf::Value value;
        std::uint64_t at = 0; // uptime nanoseconds
    };

    // Installs a recorder in front of the installed accessibility family and answers it; the other
    // families stay as they are.
    static std::shared_ptr<RecordingBackend> install() {
        auto families = platform::installed();
        auto recorder = std::make_shared<RecordingBackend>(families.accessibility);
        families.accessibility = recorder;
        platform::install(families);
        return recorder;
    }

    explicit RecordingBackend(std::shared_ptr<platform::AccessibilityBackend> accessibility)
        : inner(std::move(accessibility)) {}

    std::vector<Write> writes() const {
        std::lock_guard guard(lock);
        return log;
    }
    // The writes of one attribute, in order.
    std::vector<Write> writes(std::string_view attribute) const {
        std::vector<Write> found;
        for (const auto& w : writes()) {
            if (w.attribute == attribute) {
                found.push_back(w);
            }
        }
        return found;
    }
    // How often `attribute` was read, of any element.
    int reads(std::string_view attribute) const {
        std::lock_guard guard(lock);
        const auto it = readCounts.find(attribute);
        return it != readCounts.end() ? it->second : 0;
    }
    void clear() {
        std::lock_guard guard(lock);
        log.clear();
        readCounts.clear();
    }
    // Writes of `attribute` answer `error` without reaching the desktop; nullopt lets them through again.
    void failWrites(const std::string& attribute, std::optional<platform::ax::Error> error) {
        std::lock_guard guard(lock);
        if (error) {
            failing[attribute] = *error;
        } else {
            failing.erase(attribute);
        }
    }
    // Writes of `attribute` to that element alone answer `error`; nullopt lets them through again.
    void failWrites(const platform::ax::ElementRef& element, const std::string& attribute,
                    std::optional<platform::ax::Error> error) {
        std::lock_guard guard(lock);
        const std::pair key{element, attribute};
        std::erase_if(failingOf, [&](const auto& entry) { return entry.first == key; });
        if (error) {
            failingOf.emplace_back(key, *error);
        }
    }

    platform::ax::Error axSetAttribute(const platform::ax::ElementRef& element, std::string_view attribute,
                                       const platform::cf::Value& value) override {
        {
            std::lock_guard guard(lock);
            log.push_back({element, std::string(attribute), value, platform::dispatch::uptimeNanos()});
            if (const auto it = failing.find(attribute); it != failing.end()) {
                return it->second;
            }
            for (const auto& [key, error] : failingOf) {
                if (key.first == element && key.second == attribute) {
                    return error;
                }
            }
        }
        return inner->axSetAttribute(element, attribute, value);
    }

    ax::ElementRef axApplication(Pid pid) override { return inner->axApplication(pid); }
    ax::ElementRef axSystemWide() override { return inner->axSystemWide(); }
    ax::Result axCopyAttribute(const ax::ElementRef& element, std::string_view attribute) override {
        {
            std::lock_guard guard(lock);
            ++readCounts[std::string(attribute)];
        }
        return inner->axCopyAttribute(element, attribute);
    }
    ax::Error axPerformAction(const ax::ElementRef& element, std::string_view action) override {
        return inner->axPerformAction(element, action);
    }
    std::pair<ax::Error, std::uint32_t> axWindowNumber(const ax::ElementRef& element) override {
        return inner->axWindowNumber(element);
    }
    std::pair<ax::Error, Pid> axPid(const ax::ElementRef& element) override { return inner->axPid(element); }
    ax::Error axSetMessagingTimeout(const ax::ElementRef& element, float seconds) override {
        return inner->axSetMessagingTimeout(element, seconds);
    }
    bool axIsProcessTrusted(bool prompt) override { return inner->axIsProcessTrusted(prompt); }
    ax::ObserverResult axCreateObserver(Pid pid, ax::ObserverCallback callback) override {
        return inner->axCreateObserver(pid, std::move(callback));
    }

    std::shared_ptr<platform::AccessibilityBackend> inner;

private:
    mutable std::mutex lock;
    std::vector<Write> log;
    std::map<std::string, platform::ax::Error, std::less<>> failing;
    std::vector<std::pair<std::pair<platform::ax::ElementRef, std::string>, platform::ax::Error>> failingOf;
    std::map<std::string, int, std::less<>> readCounts;
};

} // namespace corvane::fixture
