#pragma once

#include <QObject>

#include <optional>

// A value attached to a view as a child object, so it lives and dies with the view. Private to appkit.
namespace platform::appkit {

template <class T> class ViewAttachment : public QObject {
public:
    ViewAttachment(QObject* view, T value) : QObject(view), value(std::move(value)) {}
    T value;

    static ViewAttachment* of(const QObject* view) {
        for (QObject* child : view->children()) {
            if (auto* attachment = dynamic_cast<ViewAttachment*>(child)) {
                return attachment;
            }
        }
        return nullptr;
    }

    // Attaches the value (replacing an earlier one), or removes it when there is none.
    static void set(QObject* view, std::optional<T> value) {
        delete of(view);
        if (value) {
            new ViewAttachment(view, std::move(*value));
        }
    }
};

} // namespace platform::appkit
