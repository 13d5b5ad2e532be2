#include "webapp/browser/ie_web_host.h"

#include <array>
#include <cstdio>

#include "platform/base/url.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "webapp/common/log.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/url_helpers.h"
#include "webapp/common/window_messages.h"

namespace velmo {
namespace {

using platform::CommandGroup;

// Notes that the control sends and that need nothing done.
constexpr uint32_t kShellDocViewNote = 38;
constexpr std::array<uint32_t, 2> kExplorerNotes = {8, 75};

struct ErrorFields {
  int line = 0;
  int character = 0;
  int code = 0;
  std::u16string message;
  std::u16string url;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The engine gives a document's URL with its %XX escapes; the page gets the URL's own bytes
// encoded once. A "+" stays, since in a URL it is no space.
std::string DecodePercents(std::string_view url) {
  std::string bytes;
  bytes.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    const int high = url[i] == '%' && i + 2 < url.size() ? HexValue(url[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(url[i + 2]) : -1;
    if (low < 0) {
      bytes += url[i];
      continue;
    }
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

// Empty when the object has no such member.
Variant ReadProperty(Dispatch* object, std::u16string_view name) {
  Variant value;
  platform::GetDispatchProperty(object, name, value);
  return value;
}

}  // namespace

std::u16string EscapeScriptString(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'\\':
        escaped += u"\\\\";
        break;
      case u'"':
        escaped += u"\\\"";
        break;
      case u'\n':
        escaped += u"\\n";
        break;
      case u'\r':
        escaped += u"\\r";
        break;
      default:
        // The line and paragraph separators end a string too, and other controls are unsafe.
        if (c < 0x20 || c == 0x2028 || c == 0x2029) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
          escaped += Utf8ToWide(code);
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

std::u16string IEWebHost::MakeScriptErrorScript(int line, int character, int code,
                                                std::u16string_view message,
                                                std::u16string_view url) {
  const std::u16string encoded = Utf8ToWide(UrlEncode(DecodePercents(WideToUtf8(url))));
  // The call is caught: an error that the report itself raises, in a page without the function,
  // must not come back as another script error.
  return u"try{velmo.scriptErrorOn3rd({url:\"" + EscapeScriptString(encoded) + u"\",msg:\"" +
         EscapeScriptString(message) + u"\",line:" + NumberToWide(line) + u",character:" +
         NumberToWide(character) + u",code:" + NumberToWide(code) + u"});}catch(e){}";
}

HResult IEWebHost::QueryStatus(CommandGroup, uint32_t) { return platform::kCommandUnknownGroup; }

HResult IEWebHost::Exec(CommandGroup group, uint32_t command, const Variant* in, Variant* out) {
  switch (group) {
    case CommandGroup::kStandard:
      if (command != platform::kCommandClose) break;
      CloseWindow();
      return kOk;
    case CommandGroup::kShellDocView:
      if (command == kShellDocViewNote) return kOk;
      break;
    case CommandGroup::kExplorer:
      if (std::ranges::find(kExplorerNotes, command) != kExplorerNotes.end()) return kOk;
      break;
    case CommandGroup::kDocHostCommandHandler:
      if (command != platform::kCommandShowScriptError) return platform::kCommandNotSupported;
      if (out) *out = true;
      ReportScriptError(in);
      return kOk;
    case CommandGroup::kOther:
      break;
  }
  return platform::kCommandUnknownGroup;
}

HResult IEWebHost::RequestUIActivate() {
  const platform::BrowserControl* control = QueryControl();
  if (!control) return kOk;
  const WindowHandle window = control->GetDocumentWindow();
  if (!platform::IsWindow(window)) return kOk;
  const WindowHandle front = platform::GetForegroundWindow();
  return front != WindowHandle::kNone && platform::IsChildWindow(front, window) ? kOk : kOkFalse;
}

void IEWebHost::CloseWindow() {
  const platform::BrowserControl* control = QueryControl();
  if (!control) return;
  const WindowHandle window = control->GetDocumentWindow();
  if (platform::IsWindow(window))
    platform::PostMessage(platform::GetParent(window), kMsgPageCloseRequest);
}

void IEWebHost::ReportScriptError(const Variant* in) {
  const auto* holder = in ? std::get_if<RefPtr<Dispatch>>(in) : nullptr;
  Dispatch* event = holder ? holder->get() : nullptr;
  if (!event) return;
  ErrorFields fields{
      .line = platform::ConvertToInteger(ReadProperty(event, u"errorLine")),
      .character = platform::ConvertToInteger(ReadProperty(event, u"errorCharacter")),
      .code = platform::ConvertToInteger(ReadProperty(event, u"errorCode")),
      .message = platform::GetTextValue(ReadProperty(event, u"errorMessage")),
      .url = platform::GetTextValue(ReadProperty(event, u"errorUrl")),
  };
  LogPrint(LogLevel::kInfo, kLogTag, "ScriptError: %s @ %s, Line %d, Char %d, Code %d",
           WideToUtf8(fields.message).c_str(),
           WideToUtf8(platform::RemoveKeysFromUrl(fields.url)).c_str(), fields.line,
           fields.character, fields.code);
  RunScriptErrorHandler(fields.line, fields.character, fields.code, fields.message, fields.url);
}

void IEWebHost::RunScriptErrorHandler(int line, int character, int code,
                                      std::u16string_view message, std::u16string_view url) {
  platform::BrowserControl* control = QueryControl();
  if (!control) return;
  control->RunScript(MakeScriptErrorScript(line, character, code, message, url));
}

}  // namespace velmo
