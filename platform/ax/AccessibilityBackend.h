#pragma once

#include "platform/ax/Accessibility.h"
#include "platform/ax/Observer.h"

// The accessibility family of the backend: what the free functions of platform/ax/Accessibility.h and
// Observer.h forward to. Every method may be called from any thread.
namespace platform {

class AccessibilityBackend {
public:
    virtual ~AccessibilityBackend() = default;

    virtual ax::ElementRef axApplication(Pid pid) = 0;
    virtual ax::ElementRef axSystemWide() = 0;
    virtual ax::Result axCopyAttribute(const ax::ElementRef& element, std::string_view attribute) = 0;
    virtual ax::Error axSetAttribute(const ax::ElementRef& element, std::string_view attribute,
                                     const cf::Value& value) = 0;
    virtual ax::Error axPerformAction(const ax::ElementRef& element, std::string_view action) = 0;
    virtual std::pair<ax::Error, std::uint32_t> axWindowNumber(const ax::ElementRef& element) = 0;
    virtual std::pair<ax::Error, Pid> axPid(const ax::ElementRef& element) = 0;
    virtual ax::Error axSetMessagingTimeout(const ax::ElementRef& element, float seconds) = 0;
    virtual bool axIsProcessTrusted(bool prompt) = 0;
    virtual ax::ObserverResult axCreateObserver(Pid pid, ax::ObserverCallback callback) = 0;
};

} // namespace platform
