#include "platform/window/file_dialog.h"

#include <gtk/gtk.h>

#include <cctype>

#include "platform/base/delete_soon.h"
#include "platform/base/files.h"
#include "platform/base/glib_ptr.h"
#include "platform/base/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/message_queue.h"
#include "platform/window/screen_visual.h"
#include "platform/window/surface.h"

namespace velmo::platform {
namespace {

constexpr int kNoAnswerYet = 1;

// The chooser's patterns tell the case apart, and the user's file names do not care.
std::string IgnoringCase(std::u16string_view pattern) {
  std::string result;
  for (const char letter : WideToUtf8(pattern)) {
    const unsigned char byte = static_cast<unsigned char>(letter);
    if (std::isalpha(byte)) {
      result +=
          {'[', static_cast<char>(std::tolower(byte)), static_cast<char>(std::toupper(byte)), ']'};
    } else {
      result += letter;
    }
  }
  return result;
}

GtkWidget* NewChooser(const OpenFileOptions& options) {
  const auto owner = WindowNode::Find<Surface>(GetTopLevelWindow(options.owner));
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      WideToUtf8(options.title).c_str(), owner ? owner->toplevel() : nullptr,
      GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT,
      nullptr);
  UseScreenVisual(chooser);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!options.patterns.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, WideToUtf8(options.filter_name).c_str());
    for (const auto& pattern : options.patterns) {
      gtk_file_filter_add_pattern(filter, IgnoringCase(pattern).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  }
  return chooser;
}

// What the chooser has said, which the loop below looks at once a message comes, so each answer
// brings one.
struct Answer {
  int response = kNoAnswerYet;
  bool destroyed = false;
};

void Wake() { MessageQueue::Get().Push({.id = kMsgNull}); }

void OnResponse(GtkDialog*, int response, void* data) {
  static_cast<Answer*>(data)->response = response;
  Wake();
}

// Escape, the close button and the window manager all end in a delete event. The dialog answers it
// first with GTK_RESPONSE_DELETE_EVENT, and would then destroy itself; it stays until the loop has
// unwound, and is destroyed in one place.
gboolean KeepOnDelete(GtkWidget*, GdkEvent*, void*) { return TRUE; }

void OnDestroyed(GtkWidget*, void* data) {
  static_cast<Answer*>(data)->destroyed = true;
  Wake();
}

std::vector<std::u16string> ChosenFiles(GtkWidget* chooser) {
  std::vector<std::u16string> files;
  GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
  for (GSList* each = names; each; each = each->next) {
    files.push_back(FromNativePath(static_cast<const char*>(each->data)));
  }
  g_slist_free_full(names, g_free);
  return files;
}

}  // namespace

std::vector<std::u16string> ChooseFilesToOpen(const OpenFileOptions& options) {
  if (!gdk_display_get_default()) return {};
  const WindowHandle owner = options.owner;
  const bool disabled_owner = IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, false);

  // Held, so that it is still there to be asked and destroyed however it was closed.
  const GObjectPtr<GtkWidget> chooser(GTK_WIDGET(g_object_ref(NewChooser(options))));
  Answer answer;
  g_signal_connect(chooser.get(), "response", G_CALLBACK(OnResponse), &answer);
  g_signal_connect(chooser.get(), "delete-event", G_CALLBACK(KeepOnDelete), &answer);
  g_signal_connect(chooser.get(), "destroy", G_CALLBACK(OnDestroyed), &answer);
  gtk_widget_show(chooser.get());

  bool quit = false;
  {
    const NestedLoop modal;
    Message message;
    while (answer.response == kNoAnswerYet && !answer.destroyed &&
           (owner == WindowHandle::kNone || IsWindow(owner))) {
      if (!GetMessage(message)) {
        quit = true;
        break;
      }
      DispatchMessage(message);
    }
  }
  const bool chosen = answer.response == GTK_RESPONSE_ACCEPT && !answer.destroyed && !quit &&
                      (owner == WindowHandle::kNone || IsWindow(owner));
  auto files = chosen ? ChosenFiles(chooser.get()) : std::vector<std::u16string>{};
  g_signal_handlers_disconnect_by_data(chooser.get(), &answer);
  if (!answer.destroyed) gtk_widget_destroy(chooser.get());
  if (disabled_owner) EnableWindow(owner, true);
  if (quit) PostQuitMessage();
  return files;
}

}  // namespace velmo::platform
