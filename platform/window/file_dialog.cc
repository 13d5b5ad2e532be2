#include "platform/window/file_dialog.h"

#include <gtk/gtk.h>

#include <cctype>

#include "platform/base/delete_soon.h"
#include "platform/base/files.h"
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

// The loop below looks at the answer only once a message comes, so the answer brings one.
void OnResponse(GtkDialog*, int response, void* data) {
  *static_cast<int*>(data) = response;
  MessageQueue::Get().Push({.id = kMsgNull});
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

  GtkWidget* chooser = NewChooser(options);
  int response = kNoAnswerYet;
  g_signal_connect(chooser, "response", G_CALLBACK(OnResponse), &response);
  gtk_widget_show(chooser);

  bool quit = false;
  {
    const NestedLoop modal;
    Message message;
    while (response == kNoAnswerYet && (owner == WindowHandle::kNone || IsWindow(owner))) {
      if (!GetMessage(message)) {
        quit = true;
        break;
      }
      DispatchMessage(message);
    }
  }
  const bool chosen =
      response == GTK_RESPONSE_ACCEPT && !quit && (owner == WindowHandle::kNone || IsWindow(owner));
  auto files = chosen ? ChosenFiles(chooser) : std::vector<std::u16string>{};
  g_signal_handlers_disconnect_by_data(chooser, &response);
  gtk_widget_destroy(chooser);
  if (disabled_owner) EnableWindow(owner, true);
  if (quit) PostQuitMessage();
  return files;
}

}  // namespace velmo::platform
