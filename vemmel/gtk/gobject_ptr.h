/*
 * A unique_ptr whose deleter unrefs a non-null GObject; adopt takes over a reference the caller
 * already holds and adds none.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace vemmel::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};

// Owns one reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

template <class T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

}  // namespace vemmel::gtk
