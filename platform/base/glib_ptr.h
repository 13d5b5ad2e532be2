#pragma once

// Owners for the handles of GLib and of the libraries built on it. Only targets that link GLib can
// include this.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace velmo::platform {

template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* handle) const {
    Free(handle);
  }
};

// Owns a C handle: `Owned<GUri, g_uri_unref>`.
template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

template <typename T>
using GObjectPtr = Owned<T, g_object_unref>;
using GCharPtr = Owned<char, g_free>;

// Takes a further reference to an object that is somebody else's.
template <typename T>
GObjectPtr<T> Retain(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

// Receives and owns the error of one call.
class GErrorHolder {
 public:
  GErrorHolder() = default;
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;
  ~GErrorHolder() { g_clear_error(&error_); }

  GError** out() { return &error_; }
  const GError* get() const { return error_; }
  const char* message() const { return error_ ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

// Owns a source of the default main context and takes it off the context when it goes.
class ScopedSource {
 public:
  ScopedSource() = default;
  ScopedSource(GSource* source, GSourceFunc callback, void* data) : source_(source) {
    g_source_set_callback(source, callback, data, nullptr);
    g_source_attach(source, nullptr);
  }

  GSource* get() const { return source_.get(); }
  explicit operator bool() const { return source_ != nullptr; }

 private:
  static void Remove(GSource* source) {
    g_source_destroy(source);
    g_source_unref(source);
  }

  Owned<GSource, Remove> source_;
};

}  // namespace velmo::platform
