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
// write can be made to fail with a chosen code. Everything else goes straight to the desktop.
namespace corvane::fixture {

namespace ax = platform::ax;
namespace cf = platform::cf;
namespace cg = platform::cg;
namespace workspace = platform::workspace;
using platform::Pid;

class RecordingBackend : public platform::Backend {
public:
    struct Write {
        platform::ax::ElementRef element;
        std::string attribute;
        platform::cf::Value value;
        std::uint64_t at = 0; // uptime nanoseconds
    };

    // Installs a recorder in front of the installed backend and answers it.
    static std::shared_ptr<RecordingBackend> install() {
        auto recorder = std::make_shared<RecordingBackend>(platform::backendPtr());
        platform::install(recorder);
        return recorder;
    }

    explicit RecordingBackend(std::shared_ptr<platform::Backend> backend) : inner(std::move(backend)) {}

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

    platform::ax::Error axSetAttribute(const platform::ax::ElementRef& element, std::string_view attribute,
                                       const platform::cf::Value& value) override {
        {
            std::lock_guard guard(lock);
            log.push_back({element, std::string(attribute), value, platform::dispatch::uptimeNanos()});
            if (const auto it = failing.find(attribute); it != failing.end()) {
                return it->second;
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
    std::optional<cf::Array> cgWindowList(cg::ListOptions options, cg::WindowNumber relativeTo) override {
        return inner->cgWindowList(options, relativeTo);
    }
    std::optional<cf::Array> cgDescribeWindows(const std::vector<cg::WindowNumber>& numbers) override {
        return inner->cgDescribeWindows(numbers);
    }
    std::vector<cg::DisplayId> cgActiveDisplays() override { return inner->cgActiveDisplays(); }
    cg::DisplayId cgMainDisplay() override { return inner->cgMainDisplay(); }
    corvane::Rect cgDisplayBounds(cg::DisplayId display) override {
        return inner->cgDisplayBounds(display);
    }
    std::optional<std::string> cgDisplayUUID(cg::DisplayId display) override {
        return inner->cgDisplayUUID(display);
    }
    std::optional<cg::DisplayId> cgDisplayAtPoint(corvane::Point point) override {
        return inner->cgDisplayAtPoint(point);
    }
    std::optional<cg::PrivateFunction> cgLookupPrivateFunction(std::string_view name) override {
        return inner->cgLookupPrivateFunction(name);
    }
    std::optional<cg::Event> cgCreateEvent() override { return inner->cgCreateEvent(); }
    void cgPostEvent(cg::TapLocation location, const cg::Event& event) override {
        inner->cgPostEvent(location, event);
    }
    corvane::Point cgPointerLocation() override { return inner->cgPointerLocation(); }
    std::uint32_t cgPressedMouseButtons() override { return inner->cgPressedMouseButtons(); }
    std::shared_ptr<cg::EventTap> cgCreateEventTap(cg::TapLocation location, cg::TapPlacement placement,
                                                   cg::TapOptions options, cg::EventMask mask,
                                                   cg::TapCallback callback) override {
        return inner->cgCreateEventTap(location, placement, options, mask, std::move(callback));
    }
    cg::WindowNumber cgCreateWindow(cg::WindowLevel level, const corvane::Rect& frame) override {
        return inner->cgCreateWindow(level, frame);
    }
    void cgDestroyWindow(cg::WindowNumber window) override { inner->cgDestroyWindow(window); }
    void cgOrderWindow(cg::WindowNumber window, cg::WindowOrder order, cg::WindowNumber relativeTo) override {
        inner->cgOrderWindow(window, order, relativeTo);
    }
    void cgOrderFrontRegardless(cg::WindowNumber window) override { inner->cgOrderFrontRegardless(window); }
    void cgOrderOut(cg::WindowNumber window) override { inner->cgOrderOut(window); }
    void cgSetWindowLevel(cg::WindowNumber window, cg::WindowLevel level) override {
        inner->cgSetWindowLevel(window, level);
    }
    void cgSetWindowAlpha(cg::WindowNumber window, double alpha) override {
        inner->cgSetWindowAlpha(window, alpha);
    }
    void cgSetWindowFrame(cg::WindowNumber window, const corvane::Rect& frame) override {
        inner->cgSetWindowFrame(window, frame);
    }
    std::optional<corvane::Rect> cgWindowFrame(cg::WindowNumber window) override {
        return inner->cgWindowFrame(window);
    }
    bool cgMoveWindow(cg::WindowNumber window, corvane::Point topLeft) override {
        return inner->cgMoveWindow(window, topLeft);
    }
    std::vector<workspace::RunningApplication> wsRunningApplications() override {
        return inner->wsRunningApplications();
    }
    workspace::RunningApplication wsCurrentApplication() override { return inner->wsCurrentApplication(); }
    bool wsActivate(Pid pid) override { return inner->wsActivate(pid); }
    bool wsHide(Pid pid) override { return inner->wsHide(pid); }
    bool wsUnhide(Pid pid) override { return inner->wsUnhide(pid); }
    void wsLaunchApplication(std::string_view bundleID, workspace::LaunchCompletion completion) override {
        inner->wsLaunchApplication(bundleID, std::move(completion));
    }
    void wsOpenDocument(std::string_view path, std::string_view bundleID,
                        workspace::LaunchCompletion completion) override {
        inner->wsOpenDocument(path, bundleID, std::move(completion));
    }
    workspace::ObserverToken
    wsAddObserver(workspace::Notification name,
                  std::function<void(const workspace::NotificationInfo&)> callback) override {
        return inner->wsAddObserver(name, callback);
    }
    workspace::ObserverToken
    wsAddDistributedObserver(std::string name, std::function<void(const std::string&)> callback) override {
        return inner->wsAddDistributedObserver(name, callback);
    }
    void wsPostDistributedNotification(std::string_view name) override {
        inner->wsPostDistributedNotification(name);
    }
    void wsRemoveObserver(workspace::ObserverToken token) override { inner->wsRemoveObserver(token); }
    workspace::MonitorToken wsAddGlobalMonitor(cg::EventMask mask,
                                               std::function<void(const cg::Event&)> handler) override {
        return inner->wsAddGlobalMonitor(mask, handler);
    }
    workspace::MonitorToken
    wsAddLocalMonitor(cg::EventMask mask,
                      std::function<std::optional<cg::Event>(const cg::Event&)> handler) override {
        return inner->wsAddLocalMonitor(mask, handler);
    }
    void wsRemoveMonitor(workspace::MonitorToken token) override { inner->wsRemoveMonitor(token); }
    std::vector<workspace::Screen> wsScreens() override { return inner->wsScreens(); }
    std::optional<cf::Value> wsPreference(std::string_view key) override { return inner->wsPreference(key); }
    std::vector<std::string> wsPreferredLanguages() override { return inner->wsPreferredLanguages(); }
    bool wsReduceMotion() override { return inner->wsReduceMotion(); }
    workspace::OSVersion wsOSVersion() override { return inner->wsOSVersion(); }

    std::shared_ptr<platform::Backend> inner;

private:
    mutable std::mutex lock;
    std::vector<Write> log;
    std::map<std::string, platform::ax::Error, std::less<>> failing;
    std::map<std::string, int, std::less<>> readCounts;
};

} // namespace corvane::fixture
