/*
 * Implements a GTK container that puts each child at a fixed rectangle or stretches it over the
 * whole area. Place records a child and queues a resize; GTK later calls SizeAllocate, which
 * widens the given area by the overhang, moves the native window and allocates the children from
 * the record. The record is the one source of the layout, so changes go through it and never
 * straight to a child's allocation. All of this runs on GTK's thread.
 */
#include "platform/window/client_area.h"

#include <algorithm>
#include <vector>

namespace velmo::platform {
namespace {

// While fills is set, rect is ignored.
struct Child {
  GtkWidget* widget = nullptr;
  Rect rect;
  bool fills = false;
};

// Lives outside the GObject instance, whose memory GTK allocates zeroed without running C++
// constructors.
struct AreaState {
  WindowHandle owner = WindowHandle::kNone;
  std::vector<Child> children;
  Size size;
  Margins overhang;
};

// The parent instance has to come first, since GObject casts between the two by address alone.
struct VelmoClientArea {
  GtkContainer parent_instance;
  AreaState* state;
};

struct VelmoClientAreaClass {
  GtkContainerClass parent_class;
};

G_DEFINE_TYPE(VelmoClientArea, velmo_client_area, GTK_TYPE_CONTAINER)

#define VELMO_CLIENT_AREA(object) \
  (G_TYPE_CHECK_INSTANCE_CAST((object), velmo_client_area_get_type(), VelmoClientArea))

constexpr int kEventMask = GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                           GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                           GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                           GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK;

AreaState& StateOf(GtkWidget* widget) { return *VELMO_CLIENT_AREA(widget)->state; }

// The pointer goes into the vector and holds only until a child is added or removed.
Child* FindChild(AreaState& state, GtkWidget* widget) {
  const auto found = std::ranges::find(state.children, widget, &Child::widget);
  return found == state.children.end() ? nullptr : &*found;
}

void Realize(GtkWidget* widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.x = allocation.x;
  attributes.y = allocation.y;
  attributes.width = allocation.width;
  attributes.height = allocation.height;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.event_mask = gtk_widget_get_events(widget) | kEventMask;
  // The widget has a native window of its own, so child positions count from the area's corner,
  // not from the parent's.
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
                                     GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  gtk_widget_set_window(widget, window);
  // Ties the window to the widget, so that GTK delivers the window's events to it.
  gtk_widget_register_window(widget, window);
  gtk_widget_set_realized(widget, TRUE);
}

void AllocateChild(const Child& child, const GtkAllocation& area) {
  // The toolkit insists on being asked for a size before it is given one.
  GtkRequisition ignored;
  gtk_widget_get_preferred_size(child.widget, &ignored, nullptr);
  // GTK does not accept negative sizes, so an inverted rectangle becomes an empty one.
  GtkAllocation allocation{child.rect.left, child.rect.top, std::max(child.rect.width(), 0),
                           std::max(child.rect.height(), 0)};
  // The area is the widened one, so a filling child also covers the overhang.
  if (child.fills) allocation = {0, 0, area.width, area.height};
  gtk_widget_size_allocate(child.widget, &allocation);
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* given) {
  const AreaState& state = StateOf(widget);
  GtkAllocation allocation = *given;
  // Grows the area outwards on each side: 800 by 600 at 0,0 with an overhang of 8 all round
  // becomes 816 by 616 at -8,-8.
  allocation.x -= state.overhang.left;
  allocation.y -= state.overhang.top;
  allocation.width += state.overhang.left + state.overhang.right;
  allocation.height += state.overhang.top + state.overhang.bottom;
  gtk_widget_set_allocation(widget, &allocation);
  if (gtk_widget_get_realized(widget)) {
    gdk_window_move_resize(gtk_widget_get_window(widget), allocation.x, allocation.y,
                           allocation.width, allocation.height);
  }
  // Allocating may make a child go, so the loop works on a copy.
  const std::vector<Child> children = state.children;
  for (const Child& child : children) AllocateChild(child, allocation);
}

// The wanted size is only the natural one; with a minimum of zero the parent may make the area
// smaller.
void GetPreferredWidth(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = 0;
  *natural = StateOf(widget).size.width;
}

void GetPreferredHeight(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = 0;
  *natural = StateOf(widget).size.height;
}

// Serves gtk_container_add: the child gets an empty rectangle until it is placed properly.
void Add(GtkContainer* container, GtkWidget* child) {
  PlaceInClientArea(GTK_WIDGET(container), child, {});
}

void Remove(GtkContainer* container, GtkWidget* child) {
  AreaState& state = StateOf(GTK_WIDGET(container));
  if (!FindChild(state, child)) return;
  // Forgotten before it is unparented, so that code run by the unparenting no longer finds it
  // here. Unparenting drops the reference that gtk_widget_set_parent took.
  std::erase_if(state.children, [child](const Child& each) { return each.widget == child; });
  gtk_widget_unparent(child);
}

void ForAll(GtkContainer* container, gboolean, GtkCallback callback, gpointer data) {
  // A copy, because the callback may remove the child: GTK destroys a container's children through
  // this very function.
  const std::vector<Child> children = StateOf(GTK_WIDGET(container)).children;
  for (const Child& child : children) callback(child.widget, data);
}

void Finalize(GObject* object) {
  // Pairs with the new in velmo_client_area_init. It must wait until here, as the children are
  // removed earlier, during destruction, and Remove still needs the state.
  delete VELMO_CLIENT_AREA(object)->state;
  G_OBJECT_CLASS(velmo_client_area_parent_class)->finalize(object);
}

void velmo_client_area_class_init(VelmoClientAreaClass* area_class) {
  G_OBJECT_CLASS(area_class)->finalize = Finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(area_class);
  widget_class->realize = Realize;
  widget_class->size_allocate = SizeAllocate;
  widget_class->get_preferred_width = GetPreferredWidth;
  widget_class->get_preferred_height = GetPreferredHeight;
  GtkContainerClass* container_class = GTK_CONTAINER_CLASS(area_class);
  container_class->add = Add;
  container_class->remove = Remove;
  container_class->forall = ForAll;
}

void velmo_client_area_init(VelmoClientArea* area) {
  area->state = new AreaState;
  // Promises GTK a window of the widget's own, which Realize has to make.
  gtk_widget_set_has_window(GTK_WIDGET(area), TRUE);
  gtk_widget_set_can_focus(GTK_WIDGET(area), TRUE);
}

bool IsClientArea(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_TYPE(widget, velmo_client_area_get_type());
}

void Place(GtkWidget* area, GtkWidget* child, const Rect& rect, bool fills) {
  AreaState& state = StateOf(area);
  // Placing a known child again only moves it; a second gtk_widget_set_parent would be refused, as
  // the child already has a parent.
  if (Child* known = FindChild(state, child)) {
    known->rect = rect;
    known->fills = fills;
  } else {
    state.children.push_back({child, rect, fills});
    gtk_widget_set_parent(child, area);
  }
  gtk_widget_queue_resize(area);
}

}  // namespace

GtkWidget* NewClientArea(WindowHandle owner) {
  GtkWidget* area = GTK_WIDGET(g_object_new(velmo_client_area_get_type(), nullptr));
  StateOf(area).owner = owner;
  return area;
}

WindowHandle GetClientAreaOwner(GtkWidget* widget) {
  return widget && IsClientArea(widget) ? StateOf(widget).owner : WindowHandle::kNone;
}

// The search starts with the widget itself and gives null if neither it nor an ancestor is a
// client area.
GtkWidget* FindClientArea(GtkWidget* widget) {
  while (widget && !IsClientArea(widget)) widget = gtk_widget_get_parent(widget);
  return widget;
}

void PlaceInClientArea(GtkWidget* area, GtkWidget* child, const Rect& rect) {
  Place(area, child, rect, /*fills=*/false);
}

void FillClientArea(GtkWidget* area, GtkWidget* child) { Place(area, child, {}, /*fills=*/true); }

void SetClientAreaSize(GtkWidget* area, Size size) {
  AreaState& state = StateOf(area);
  // An unchanged size costs no new layout pass.
  if (state.size == size) return;
  state.size = size;
  gtk_widget_queue_resize(area);
}

void SetClientAreaOverhang(GtkWidget* area, const Margins& overhang) {
  StateOf(area).overhang = overhang;
  gtk_widget_queue_resize(area);
}

}  // namespace velmo::platform
