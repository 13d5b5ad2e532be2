/*
 * Draws fills, textures, lines and single pixels on cairo surfaces that callers know by handle.
 * One table owns the canvases, and an unknown handle makes a call do nothing or give a default
 * answer. A canvas either has an image surface of its own or borrows a caller's context; pixel
 * access and TransferCanvas need the former. One cairo_save stays open for a canvas's whole life,
 * clips are set inside it, and drawing nests further saves. DrawTexture cuts a slice as its mode
 * asks and leaves each part to DrawPart.
 */
#include "platform/graphics/canvas.h"

#include <algorithm>

#include "platform/graphics/surface_table.h"

namespace velmo::platform {
namespace {

HandleTable<Canvas>& Canvases() {
  static auto* table = new HandleTable<Canvas>();
  return *table;
}

// A canvas's context, kept clean for each caller: the clip is the only state that lasts.
class Drawing {
 public:
  // Restoring brings back the clip that SetCanvasClip left. The path is not part of cairo's saved
  // state, so users of this class consume it with cairo_clip or cairo_fill.
  explicit Drawing(cairo_t* cairo) : cairo_(cairo) { cairo_save(cairo_); }
  ~Drawing() { cairo_restore(cairo_); }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  cairo_t* get() const { return cairo_; }

 private:
  cairo_t* cairo_;
};

void SetSource(cairo_t* cairo, Argb color) {
  cairo_set_source_rgba(cairo, RedOf(color) / 255.0, GreenOf(color) / 255.0,
                        BlueOf(color) / 255.0, AlphaOf(color) / 255.0);
}

void AddRect(cairo_t* cairo, const Rect& rect) {
  cairo_rectangle(cairo, rect.left, rect.top, rect.width(), rect.height());
}

// What a texture is drawn from on one canvas: its picture, or the finer one where the canvas's
// pixels are small enough for it. Parts are given in the texture's own pixels.
struct Picture {
  cairo_surface_t* surface = nullptr;
  int scale = 1;  // The picture's pixels along the side of one of the texture's.
};

Picture PictureFor(const Texture& texture, const Canvas& canvas) {
  if (texture.detail && canvas.scale > 1) return {texture.detail.get(), texture.detail_scale};
  return {texture.surface.get(), 1};
}

// One part of a picture, scaled onto one part of the target.
void DrawPart(cairo_t* cairo, const Picture& picture, const Rect& from, const Rect& to) {
  // A nine-grid with a zero margin passes empty parts, which have nothing to draw and would divide
  // by zero below.
  if (from.IsEmpty() || to.IsEmpty()) return;
  const int k = picture.scale;
  // A surface for just this part makes padding begin at the part's own border, so neighbouring
  // slices do not bleed into a stretched edge.
  SurfacePtr part(cairo_surface_create_for_rectangle(picture.surface, from.left * k, from.top * k,
                                                     from.width() * k, from.height() * k));
  Drawing drawing(cairo);
  AddRect(cairo, to);
  cairo_clip(cairo);
  cairo_translate(cairo, to.left, to.top);
  const bool scaled = from.size() != to.size() || k != 1;
  if (scaled) {
    // Turns picture pixels into points: 10 wide with k = 2 is 20 pixels, so a target 10 wide gives
    // 0.5, which is one to one on a canvas of scale 2.
    cairo_scale(cairo, static_cast<double>(to.width()) / (from.width() * k),
                static_cast<double>(to.height()) / (from.height() * k));
  }
  cairo_set_source_surface(cairo, part.get(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cairo);
  // Padding keeps the edges of a stretched part from fading into transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, scaled ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_paint(cairo);
}

// Two margins that together leave at least one pixel of the middle, when there is one.
void FitMargins(int& first, int& second, int available) {
  // Margins of 10 and 20 over 16 pixels: room is 15 and total 30, so first becomes 10 * 15 / 30 =
  // 5 and second takes the other 10. As the remainder, second absorbs whatever the division drops.
  first = std::max(first, 0);
  second = std::max(second, 0);
  const int room = std::max(available - 1, 0);
  if (first + second <= room) return;
  const int total = first + second;
  first = total ? first * room / total : 0;
  second = room - first;
}

void DrawNineGrid(cairo_t* cairo, const Picture& picture, const Rect& from, const Rect& to,
                  Margins margins) {
  // Corners keep their size where the picture grows; where it shrinks, it is simply scaled, so
  // that a small target still shows the whole picture rather than its corners alone.
  if (to.width() < from.width()) margins.left = margins.right = 0;
  // Each axis is decided separately. With margins at zero the outer parts come out empty and
  // DrawPart skips them, so a shrunken axis is one middle part scaled from the full side.
  if (to.height() < from.height()) margins.top = margins.bottom = 0;
  FitMargins(margins.left, margins.right, from.width());
  FitMargins(margins.top, margins.bottom, from.height());
  Margins target = margins;
  if (target.left + target.right > to.width()) FitMargins(target.left, target.right, to.width() + 1);
  if (target.top + target.bottom > to.height()) {
    FitMargins(target.top, target.bottom, to.height() + 1);
  }

  // The same cuts in source and target: a slice 30 wide with side margins of 10, drawn 100 wide,
  // has columns of 10, 10 and 10 that land on 10, 80 and 10.
  const int from_x[] = {from.left, from.left + margins.left, from.right - margins.right, from.right};
  const int from_y[] = {from.top, from.top + margins.top, from.bottom - margins.bottom, from.bottom};
  const int to_x[] = {to.left, to.left + target.left, to.right - target.right, to.right};
  const int to_y[] = {to.top, to.top + target.top, to.bottom - target.bottom, to.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      DrawPart(cairo, picture, {from_x[column], from_y[row], from_x[column + 1], from_y[row + 1]},
               {to_x[column], to_y[row], to_x[column + 1], to_y[row + 1]});
    }
  }
}

// A picture that fits keeps its size; a larger one shrinks by the tighter ratio. 200 x 100 in 50 x
// 50 is scaled by 0.25 to 50 x 25 and starts 12 below the top.
Rect CenteredIn(const Rect& target, Size size) {
  if (size.width > target.width() || size.height > target.height()) {
    const double scale = std::min(static_cast<double>(target.width()) / size.width,
                                  static_cast<double>(target.height()) / size.height);
    size = {std::max(1, static_cast<int>(size.width * scale)),
            std::max(1, static_cast<int>(size.height * scale))};
  }
  const Point origin{target.left + (target.width() - size.width) / 2,
                     target.top + (target.height() - size.height) / 2};
  return Rect::At(origin, size);
}

cairo_surface_t* ImageOf(CanvasHandle handle) {
  const Canvas* canvas = FindCanvas(handle);
  return canvas ? canvas->surface.get() : nullptr;
}

}  // namespace

Canvas* FindCanvas(CanvasHandle canvas) { return Canvases().Find(static_cast<uint32_t>(canvas)); }

CanvasHandle CreateCanvas(int width, int height, int scale) {
  if (scale < 1 || scale > kMaxSurfaceSide || !IsSurfaceSizeAllowed(width, height) ||
      !IsSurfaceSizeAllowed(width * scale, height * scale)) {
    return CanvasHandle::kNone;
  }
  SurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return CanvasHandle::kNone;
  // From here on cairo multiplies coordinates by the scale, so drawing works in points; direct
  // pixel access has to multiply by itself.
  cairo_surface_set_device_scale(surface.get(), scale, scale);

  auto canvas = std::make_unique<Canvas>();
  canvas->cairo.reset(cairo_create(surface.get()));
  canvas->target = canvas->cairo.get();
  canvas->surface = std::move(surface);
  canvas->size = {width, height};
  canvas->scale = scale;
  // This save is what SetCanvasClip, ResetCanvasClip and DeleteCanvas restore; without it their
  // cairo_restore would have no match.
  cairo_save(canvas->target);
  return static_cast<CanvasHandle>(Canvases().Add(std::move(canvas)));
}

CanvasHandle CreateCanvasFromDC(DeviceContext dc) {
  if (!dc) return CanvasHandle::kNone;
  auto canvas = std::make_unique<Canvas>();
  canvas->target = dc.cairo;
  double left = 0, top = 0, right = 0, bottom = 0;
  cairo_clip_extents(dc.cairo, &left, &top, &right, &bottom);
  // The far corner of the clip, not its width and height, so places are still counted from the
  // context's origin: a clip from 10 to 110 gives a width of 110.
  canvas->size = {static_cast<int>(right), static_cast<int>(bottom)};
  double scale = 1;
  cairo_surface_get_device_scale(cairo_get_target(dc.cairo), &scale, nullptr);
  canvas->scale = std::max(1, static_cast<int>(scale));
  cairo_save(canvas->target);
  return static_cast<CanvasHandle>(Canvases().Add(std::move(canvas)));
}

void DeleteCanvas(CanvasHandle handle) {
  if (Canvas* canvas = FindCanvas(handle)) {
    // Gives a borrowed context back in the state it came in. It goes through the canvas's target,
    // so it has to come before the removal.
    cairo_restore(canvas->target);
    Canvases().Remove(static_cast<uint32_t>(handle));
  }
}

Size GetCanvasSize(CanvasHandle handle) {
  const Canvas* canvas = FindCanvas(handle);
  return canvas ? canvas->size : Size{};
}

int GetCanvasScale(CanvasHandle handle) {
  const Canvas* canvas = FindCanvas(handle);
  return canvas ? canvas->scale : 1;
}

DeviceContext GetCanvasHandle(CanvasHandle handle) {
  const Canvas* canvas = FindCanvas(handle);
  return {canvas ? canvas->target : nullptr};
}

void SetCanvasClip(CanvasHandle handle, const Rect& rect) {
  Canvas* canvas = FindCanvas(handle);
  if (!canvas) return;
  // The outermost save holds the state that the canvas began with.
  cairo_restore(canvas->target);
  // Saving again straight away keeps that state for the next change. cairo_clip can only shrink a
  // clip, so without the restore a new one would be cut down by the old.
  cairo_save(canvas->target);
  AddRect(canvas->target, rect);
  cairo_clip(canvas->target);
}

void ResetCanvasClip(CanvasHandle handle) {
  Canvas* canvas = FindCanvas(handle);
  if (!canvas) return;
  cairo_restore(canvas->target);
  cairo_save(canvas->target);
}

void SetCanvasFilter(CanvasHandle handle, TextureFilter filter) {
  if (Canvas* canvas = FindCanvas(handle)) canvas->filter = filter;
}

void FillSolidRect(CanvasHandle handle, Argb color, const Rect& rect) {
  const Canvas* canvas = FindCanvas(handle);
  if (!canvas || rect.IsEmpty() || AlphaOf(color) == 0) return;
  Drawing drawing(canvas->target);
  SetSource(drawing.get(), color);
  AddRect(drawing.get(), rect);
  cairo_fill(drawing.get());
}

bool DrawTexture(CanvasHandle canvas_handle, const Rect& rect, TextureHandle texture_handle) {
  const Canvas* canvas = FindCanvas(canvas_handle);
  const Texture* texture = FindTexture(texture_handle);
  if (!canvas || !texture || rect.IsEmpty()) return false;
  const Rect& slice = texture->slices[texture->current_slice];
  if (slice.IsEmpty()) return false;

  cairo_t* cairo = canvas->target;
  const Picture picture = PictureFor(*texture, *canvas);
  switch (texture->mode.kind) {
    case ModeKind::kNineGrid:
      DrawNineGrid(cairo, picture, slice, rect, texture->mode.margins);
      break;
    case ModeKind::kCentered:
      DrawPart(cairo, picture, slice, CenteredIn(rect, slice.size()));
      break;
    default:
      DrawPart(cairo, picture, slice, rect);
      break;
  }
  return true;
}

void DrawLine(CanvasHandle handle, Point from, Point to, Argb color) {
  // The far edges of a rectangle lie outside it, hence the + 1: (2, 5) to (6, 5) is five points
  // long and one high. Equal ends give one point; a slanted line draws nothing.
  const Rect line{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                  std::max(from.y, to.y) + 1};
  if (from.x == to.x || from.y == to.y) FillSolidRect(handle, color, line);
}

std::optional<Argb> GetCanvasPixel(CanvasHandle handle, Point point) {
  cairo_surface_t* image = ImageOf(handle);
  if (!image || !Rect::At({}, GetCanvasSize(handle)).Contains(point)) return std::nullopt;
  cairo_surface_flush(image);
  const int scale = GetCanvasScale(handle);
  const uint8_t* row =
      cairo_image_surface_get_data(image) + point.y * scale * cairo_image_surface_get_stride(image);
  return reinterpret_cast<const uint32_t*>(row)[point.x * scale];
}

void SetCanvasPixel(CanvasHandle handle, Point point, Argb color) {
  cairo_surface_t* image = ImageOf(handle);
  if (!image || !Rect::At({}, GetCanvasSize(handle)).Contains(point)) return;
  cairo_surface_flush(image);
  const int scale = GetCanvasScale(handle);
  // Writes the stored value directly, past the clip and without blending. At scale 2 the point (3,
  // 1) covers rows 2 and 3, columns 6 and 7.
  for (int y = point.y * scale; y < (point.y + 1) * scale; ++y) {
    uint8_t* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    for (int x = point.x * scale; x < (point.x + 1) * scale; ++x) {
      reinterpret_cast<uint32_t*>(row)[x] = color;
    }
  }
  cairo_surface_mark_dirty_rectangle(image, point.x * scale, point.y * scale, scale, scale);
}

void TransferCanvas(DeviceContext dc, const Rect& destination, CanvasHandle handle,
                    const Rect& source, uint8_t alpha) {
  cairo_surface_t* image = ImageOf(handle);
  if (!dc || !image || destination.IsEmpty()) return;
  Drawing drawing(dc.cairo);
  AddRect(dc.cairo, destination);
  cairo_clip(dc.cairo);
  // Brings the source corner onto the destination corner: with destination 50 and source 20, the
  // canvas's origin lands at 30. The destination alone sets how much is copied.
  cairo_set_source_surface(dc.cairo, image, destination.left - source.left,
                           destination.top - source.top);
  // With this operator transparent canvas pixels replace what is there too; at partial opacity
  // cairo mixes old and new by alpha.
  cairo_set_operator(dc.cairo, CAIRO_OPERATOR_SOURCE);
  cairo_paint_with_alpha(dc.cairo, alpha / 255.0);
}

}  // namespace velmo::platform
