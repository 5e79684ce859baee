#pragma once

#include <QObject>

#include <vector>

namespace corvane::test {

// The descendants of `root` of a view class, in Qt's child order. Works for classes without the meta-object
// macro, which findChildren cannot tell apart.
template <class T> std::vector<T*> descendants(const QObject* root) {
    std::vector<T*> found;
    for (auto* child : root->findChildren<QObject*>()) {
        if (auto* match = dynamic_cast<T*>(child)) {
            found.push_back(match);
        }
    }
    return found;
}

template <class T> T* descendant(const QObject* root) {
    const auto found = descendants<T>(root);
    return found.empty() ? nullptr : found.front();
}

} // namespace corvane::test
