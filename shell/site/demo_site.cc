/*
 * Serves a folder of files over HTTP on the loopback interface, with one subfolder for each host
 * name under "localhost". DemoSite::Start opens the folder and starts a Server, which runs libsoup
 * on a thread and main context of its own. A request's host and path become a list of path pieces,
 * which are opened one by one below the root descriptor and read whole into the reply. GetSettings
 * gives the environment variables that point the runtime at the site; they contain the port, so
 * they can be built only after the server is listening.
 */
#include "shell/site/demo_site.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "platform/base/glib_ptr.h"
#include "platform/base/json.h"

namespace velmo::shell {
namespace {

using platform::GCharPtr;

// Files are held in memory whole while they are sent, so this also bounds the memory for one
// reply's content.
constexpr off_t kMaxFileBytes = 16 << 20;
constexpr const char* kAppJumpPath = "/cgi-bin/app_jump";
// The VM page carries the address of the page that it shows right after its own name.
constexpr std::string_view kVmPage = "/vm.html";

// Which folder of the site serves each setting. The list settings name domains, as many as their
// build defaults do; only "pay" has pages.
struct SiteSetting {
  // An entry has either a host, which becomes a full origin with the port, or domains, which
  // become bare names without one.
  const char* variable;
  const char* host;
  std::string_view domains;  // Names under "localhost", separated by commas.
};

constexpr SiteSetting kSiteSettings[] = {
    {"VELMO_VM_URL", DemoSite::kVmHost},
    {"VELMO_LOGIN_URL", "login"},
    {"VELMO_KIX_LOGIN_URL", "kix"},
    {"VELMO_APPSTORE_URL", "store"},
    {"VELMO_APPSTORE_CGI_URL", "cgi"},
    {"VELMO_MODULE_PAGES_URL", "modules"},
    {"VELMO_WALLPAPER_IMAGE_URL", "images"},
    {"VELMO_PAY_DOMAINS", nullptr, "pay,wallet,billing"},
    {"VELMO_TRUSTED_DOMAINS", nullptr, "pay,www,link"},
};

const std::map<std::string_view, const char*> kContentTypes = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".gif", "image/gif"},
    {".svg", "image/svg+xml"},
    {".txt", "text/plain; charset=utf-8"},
};

const char* GetContentType(std::string_view name) {
  const size_t dot = name.rfind('.');
  // The ending is looked up with its dot and in its exact case: "a.min.js" gives ".js", while
  // "A.PNG" is sent as plain bytes.
  const auto type =
      dot == std::string_view::npos ? kContentTypes.end() : kContentTypes.find(name.substr(dot));
  return type == kContentTypes.end() ? "application/octet-stream" : type->second;
}

// A file descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // The swap leaves the old descriptor in the other object, which closes it when it goes.
    // OpenSiteFile relies on this when it replaces a folder by one opened through it.
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A folder name of the site: "vm" for "vm.localhost", empty for the bare loopback names.
std::optional<std::string> GetSiteHost(const char* uri_host) {
  std::string host = uri_host ? uri_host : "";
  // Host names do not depend on case, but the folder names they are matched with may.
  for (char& letter : host) letter = static_cast<char>(std::tolower(letter));
  if (host == "localhost" || host == "127.0.0.1") return "";
  constexpr std::string_view kSuffix = ".localhost";
  if (!host.ends_with(kSuffix)) return std::nullopt;
  host.resize(host.size() - kSuffix.size());
  // The result becomes a folder name, so just one plain label passes: "vm.localhost" gives "vm",
  // while "a.b.localhost" leaves "a.b" and is refused for its dot.
  const bool is_label = !host.empty() && std::ranges::all_of(host, [](char letter) {
    return std::isalnum(static_cast<unsigned char>(letter)) || letter == '-';
  });
  return is_label ? std::optional(host) : std::nullopt;
}

// The path's pieces, or nothing for a path that could point anywhere but down into the site.
std::optional<std::vector<std::string>> SplitSitePath(const char* escaped_path) {
  // An encoded slash or zero byte makes the unescaping fail.
  const GCharPtr path(g_uri_unescape_string(escaped_path, "/"));
  if (!path || path.get()[0] != '/') return std::nullopt;
  std::vector<std::string> pieces;
  std::string_view rest(path.get() + 1);
  while (true) {
    const size_t slash = rest.find('/');
    pieces.emplace_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // A path that ends in a slash names a folder: "/a/" splits into "a" and an empty piece, which
  // becomes "index.html". "/" alone gives just "index.html".
  if (pieces.back().empty()) pieces.back() = "index.html";
  for (const std::string& piece : pieces) {
    // The pieces are already unescaped, so "%2e%2e" is caught here as "..". Names with a leading
    // dot are refused with it, and so is an empty piece in the middle, as in "/a//b".
    if (piece.empty() || piece.starts_with('.')) return std::nullopt;
  }
  return pieces;
}

Descriptor OpenBelow(const Descriptor& folder, const std::string& name, int flags) {
  // O_NOFOLLOW covers just the last component of a name, so the name has to be a single piece
  // without slashes.
  return Descriptor(openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

// Walks down without following links, so nothing outside the site can be reached.
Descriptor OpenSiteFile(const Descriptor& root, const std::vector<std::string>& pieces) {
  // Opening "." gives the walk a descriptor of its own to replace and close, while the root stays
  // open for later requests.
  Descriptor folder = OpenBelow(root, ".", O_RDONLY | O_DIRECTORY);
  for (size_t i = 0; folder && i + 1 < pieces.size(); ++i) {
    folder = OpenBelow(folder, pieces[i], O_RDONLY | O_DIRECTORY);
  }
  if (!folder) return Descriptor();
  // Without O_NONBLOCK, opening a named pipe would hang the server thread until a writer came. The
  // check below then turns away whatever is not a regular file.
  Descriptor file = OpenBelow(folder, pieces.back(), O_RDONLY | O_NONBLOCK);
  struct stat status {};
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > kMaxFileBytes) {
    return Descriptor();
  }
  return file;
}

std::optional<std::string> ReadWhole(const Descriptor& file) {
  std::string content;
  char buffer[64 * 1024];
  for (ssize_t count; (count = read(file.get(), buffer, sizeof buffer)) != 0;) {
    if (count < 0 && errno == EINTR) continue;
    // The size is checked again here because the file may have grown since OpenSiteFile looked at
    // it.
    if (count < 0 || content.size() + count > kMaxFileBytes) return std::nullopt;
    content.append(buffer, count);
  }
  return content;
}

void Respond(SoupServerMessage* message, unsigned status, const char* type,
             const std::string& body) {
  soup_server_message_set_status(message, status, nullptr);
  // With "no-cache" a client has to check back before it reuses a stored copy, so a changed file
  // shows on the next load.
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-cache");
  // The body belongs to the caller and is gone soon after the return, so libsoup has to take a
  // copy.
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

const char* GetQueryValue(GHashTable* query, const char* name) {
  // The table is null when the address has no query. A missing value reads as empty text, and a
  // found one still belongs to the table.
  const auto* value = query ? static_cast<const char*>(g_hash_table_lookup(query, name)) : nullptr;
  return value ? value : "";
}

// The platform's app-jump service consents to what the click allowed and sends the link back as it
// came, encoded again, since the runtime decodes the answer's link.
std::string AnswerAppJump(GHashTable* query) {
  const bool allowed = std::string_view(GetQueryValue(query, "can_jump")) == "1";
  const GCharPtr url(g_uri_escape_string(GetQueryValue(query, "url"), nullptr, false));
  // A missing or non-numeric id gives 0.
  const auto app_id =
      static_cast<uint32_t>(std::strtoul(GetQueryValue(query, "appid"), nullptr, 10));
  // A refusal is an ordinary answer as well: "ec" stays 0, "can_jump" is 0 and the link is empty.
  return platform::Json::Object({{"ec", 0},
                                 {"appid", app_id},
                                 {"can_jump", uint32_t{allowed}},
                                 {"url", allowed ? url.get() : ""}})
      .ToCompactString();
}

}  // namespace

// The server and the thread that it runs on. The owner's thread calls Start, port and the
// destructor; Run, and the request handling below it, stay on the server's thread. The two meet in
// the atomic fields, the promise and the wakeup of the context.
class DemoSite::Server {
 public:
  explicit Server(Descriptor root) : root_(std::move(root)) {}

  ~Server() {
    if (!thread_.joinable()) return;
    // The flag has to be set before the wakeup: the loop in Run tests it after each iteration, and
    // if it were still false the thread could block again and the join would wait for it.
    stopping_ = true;
    g_main_context_wakeup(context_.get());
    thread_.join();
  }

  bool Start(std::string& error) {
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    thread_ = std::thread([&] { Run(started); });
    // Waits until the thread is listening or has failed, so the port is known when this returns
    // true. Empty text means success. After a failure the thread is still joined by the
    // destructor.
    error = result.get();
    return error.empty();
  }

  uint16_t port() const { return port_; }

 private:
  void Run(std::promise<std::string>& started) {
    // libsoup attaches its sources to the thread's default context, so this has to come before the
    // server is made. The inner block destroys the server before the context is popped again.
    g_main_context_push_thread_default(context_.get());
    {
      const platform::GObjectPtr<SoupServer> server(soup_server_new(nullptr, nullptr));
      // A null path makes this the handler for all paths.
      soup_server_add_handler(server.get(), nullptr, OnRequest, this, nullptr);
      platform::GErrorHolder error;
      // Port 0 lets the system pick a free one, which is read back from the server's address
      // below.
      if (soup_server_listen_local(server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, error.out())) {
        GSList* uris = soup_server_get_uris(server.get());
        port_ = static_cast<uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
        // The list and the addresses in it belong to the caller.
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        // Comes after the port is stored, since this lets Start return.
        started.set_value("");
        while (!stopping_) g_main_context_iteration(context_.get(), /*may_block=*/true);
        soup_server_disconnect(server.get());
      } else {
        stopping_ = true;
        started.set_value(error.message());
      }
    }
    g_main_context_pop_thread_default(context_.get());
  }

  static void OnRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable* query,
                        void* data) {
    static_cast<Server*>(data)->Serve(message, query);
  }

  void Serve(SoupServerMessage* message, GHashTable* query) {
    const std::string_view method = soup_server_message_get_method(message);
    if (method != SOUP_METHOD_GET && method != SOUP_METHOD_HEAD) {
      return Respond(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "text/plain", "Not allowed\n");
    }
    GUri* uri = soup_server_message_get_uri(message);
    const std::optional<std::string> host = GetSiteHost(g_uri_get_host(uri));
    const std::string_view path = g_uri_get_path(uri);
    // A host that is not the site's holds no value and so equals no name; the test for it can wait
    // until the pieces are known.
    if (host == kVmHost && path == kAppJumpPath) {
      return Respond(message, SOUP_STATUS_OK, "application/json", AnswerAppJump(query));
    }
    std::optional<std::vector<std::string>> pieces =
        host == kVmHost && path.starts_with(kVmPage)
            ? std::vector<std::string>{std::string(kVmPage.substr(1))}
            : SplitSitePath(g_uri_get_path(uri));
    if (!host || !pieces) return NotFound(message);
    // "common" is shared by the hosts: on "pay.localhost", "/common/a.js" opens common/a.js and
    // "/a.js" opens pay/a.js. The bare loopback names start at the root.
    if (pieces->front() != "common" && !host->empty()) pieces->insert(pieces->begin(), *host);
    Descriptor file = OpenSiteFile(root_, *pieces);
    // The platform's services have addresses without a file name extension.
    if (!file && pieces->back().find('.') == std::string::npos) {
      const std::string name = pieces->back();
      for (const char* extension : {".html", ".json"}) {
        // The last piece keeps the extension that matched, from which the content type is taken
        // below. For "login", login.html is tried before login.json.
        pieces->back() = name + extension;
        if ((file = OpenSiteFile(root_, *pieces))) break;
      }
    }
    const std::optional<std::string> content = file ? ReadWhole(file) : std::nullopt;
    // A file that is missing, too large or unreadable gets the same answer.
    if (!content) return NotFound(message);
    Respond(message, SOUP_STATUS_OK, GetContentType(pieces->back()), *content);
  }

  static void NotFound(SoupServerMessage* message) {
    Respond(message, SOUP_STATUS_NOT_FOUND, "text/plain", "Not found\n");
  }

  const Descriptor root_;
  const platform::Owned<GMainContext, g_main_context_unref> context_{g_main_context_new()};
  // Set by one thread and read by the other, as is the port.
  std::atomic<bool> stopping_ = false;
  std::atomic<uint16_t> port_ = 0;
  std::thread thread_;
};

std::unique_ptr<DemoSite> DemoSite::Start(const std::string& folder, std::string& error) {
  Descriptor root(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    error = folder + ": " + std::strerror(errno);
    return nullptr;
  }
  auto server = std::make_unique<Server>(std::move(root));
  // Dropping the server on failure joins its thread.
  if (!server->Start(error)) return nullptr;
  return std::unique_ptr<DemoSite>(new DemoSite(std::move(server)));
}

DemoSite::DemoSite(std::unique_ptr<Server> server) : server_(std::move(server)) {}

// Defined here, where Server is a complete type, as the unique_ptr needs in order to delete it.
DemoSite::~DemoSite() = default;

uint16_t DemoSite::port() const { return server_->port(); }

std::string DemoSite::GetOrigin(std::string_view host) const {
  return "http://" + std::string(host) + ".localhost:" + std::to_string(port());
}

std::vector<std::pair<std::string, std::string>> DemoSite::GetSettings() const {
  std::vector<std::pair<std::string, std::string>> settings;
  for (const SiteSetting& setting : kSiteSettings) {
    std::string value = setting.host ? GetOrigin(setting.host) : "";
    for (std::string_view rest = setting.domains; !rest.empty();) {
      const std::string_view domain = rest.substr(0, rest.find(','));
      // Removes the name and its comma. The last name has no comma, so the minimum keeps the count
      // within the text: for "billing" it is 7 and not 8.
      rest.remove_prefix(std::min(rest.size(), domain.size() + 1));
      value += (value.empty() ? "" : ",") + std::string(domain) + ".localhost";
    }
    settings.emplace_back(setting.variable, value);
  }
  return settings;
}

}  // namespace velmo::shell
