/*
 * Declares the interface a backend implements for the window server: reading the window list and
 * the display layout, finding private functions by name, and creating, ordering and shaping this
 * application's own windows. The free functions of platform/cg forward each call unchanged to one
 * of these methods, so an implementation decides what those functions return.
 */
#pragma once

#include "platform/cg/Display.h"
#include "platform/cg/OwnWindows.h"
#include "platform/cg/PrivateFunctions.h"
#include "platform/cg/WindowList.h"

// The window-server family of the backend: the window list, displays, private functions by name and this
// application's own windows (platform/cg). Every method may be called from any thread.
namespace platform {

class WindowServerBackend {
public:
    virtual ~WindowServerBackend() = default;

    // Answers nothing, not an empty array, when the window server does not answer. relativeTo
    // matters only with the above, below and including options.
    virtual std::optional<cf::Array> cgWindowList(cg::ListOptions options, cg::WindowNumber relativeTo) = 0;
    virtual std::optional<cf::Array> cgDescribeWindows(const std::vector<cg::WindowNumber>& numbers) = 0;
    virtual std::vector<cg::DisplayId> cgActiveDisplays() = 0;
    virtual cg::DisplayId cgMainDisplay() = 0;
    virtual corvane::Rect cgDisplayBounds(cg::DisplayId display) = 0;
    virtual std::optional<std::string> cgDisplayUUID(cg::DisplayId display) = 0;
    virtual std::optional<cg::DisplayId> cgDisplayAtPoint(corvane::Point point) = 0;
    // Answers the variant of whatever function is found under the name; callers check its shape
    // with lookupPrivateFunctionAs.
    virtual std::optional<cg::PrivateFunction> cgLookupPrivateFunction(std::string_view name) = 0;

    // This application's own windows (platform/cg/OwnWindows.h).
    virtual cg::WindowNumber cgCreateWindow(cg::WindowLevel level, const corvane::Rect& frame) = 0;
    virtual void cgDestroyWindow(cg::WindowNumber window) = 0;
    virtual void cgOrderWindow(cg::WindowNumber window, cg::WindowOrder order,
                               cg::WindowNumber relativeTo) = 0;
    virtual void cgOrderFrontRegardless(cg::WindowNumber window) = 0;
    virtual void cgOrderOut(cg::WindowNumber window) = 0;
    virtual void cgSetWindowLevel(cg::WindowNumber window, cg::WindowLevel level) = 0;
    virtual void cgSetWindowAlpha(cg::WindowNumber window, double alpha) = 0;
    virtual void cgSetWindowFrame(cg::WindowNumber window, const corvane::Rect& frame) = 0;
    virtual std::optional<corvane::Rect> cgWindowFrame(cg::WindowNumber window) = 0;
    virtual bool cgMoveWindow(cg::WindowNumber window, corvane::Point topLeft) = 0;
};

} // namespace platform
