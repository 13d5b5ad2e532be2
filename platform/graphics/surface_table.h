#pragma once

// Where the textures and canvases live. Private to this layer.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/texture.h"

namespace velmo::platform {

struct CairoSurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoFree {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceFree>;
using CairoPtr = std::unique_ptr<cairo_t, CairoFree>;

struct Texture {
  SurfacePtr surface;  // Image surface, ARGB32.
  // The same picture with `detail_scale` pixels along the side of each of the surface's, for
  // canvases of a finer screen; null when there is none.
  SurfacePtr detail;
  int detail_scale = 1;
  TextureFilter filter;
  TextureMode mode;
  std::vector<Rect> slices;
  size_t current_slice = 0;
  bool normalized = false;
  int locks = 0;
};

struct Canvas {
  SurfacePtr surface;  // Null for a canvas over a device context.
  CairoPtr cairo;      // Owned only with the surface.
  cairo_t* target = nullptr;
  TextureFilter filter;
  Size size;      // In points.
  int scale = 1;  // Pixels along the side of a point.
};

// Handles count up from 1 and are never given out twice.
template <typename T>
class HandleTable {
 public:
  uint32_t Add(std::unique_ptr<T> item) {
    const uint32_t handle = ++last_;
    items_.emplace(handle, std::move(item));
    return handle;
  }
  T* Find(uint32_t handle) const {
    const auto found = items_.find(handle);
    return found == items_.end() ? nullptr : found->second.get();
  }
  void Remove(uint32_t handle) { items_.erase(handle); }

 private:
  uint32_t last_ = 0;
  std::map<uint32_t, std::unique_ptr<T>> items_;
};

Texture* FindTexture(TextureHandle texture);
Canvas* FindCanvas(CanvasHandle canvas);

}  // namespace velmo::platform
