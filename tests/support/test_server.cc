/*
 * Runs a small HTTP server for tests on a thread with its own GLib context. OnRequest passes each
 * request to GetResponse, which records it and calls the handler for its path. The answer then
 * goes out whole through libsoup, or the connection is taken over to leave the reply broken or
 * missing. A mutex guards the handlers and recorded requests, which the test's thread and the
 * server's share; the port is set before the constructor returns and stays the same.
 */
#include "tests/support/test_server.h"

#include <libsoup/soup.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "platform/base/glib_ptr.h"
#include "platform/base/text.h"

namespace velmo::test {
namespace {

using platform::GCharPtr;
using platform::GObjectPtr;

Request ReadRequest(SoupServerMessage* message) {
  GUri* uri = soup_server_message_get_uri(message);
  const char* query = g_uri_get_query(uri);
  // The query is null when the address has no question mark.
  Request request{g_uri_get_host(uri), g_uri_get_path(uri), query ? query : ""};
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(message),
      [](const char* name, const char* value, void* data) {
        // Header names ignore case, so lower case gives lookups one spelling. When a header is
        // repeated, the last value stays.
        static_cast<Request*>(data)->headers[GCharPtr(g_ascii_strdown(name, -1)).get()] = value;
      },
      &request);
  return request;
}

void SendWhole(SoupServerMessage* message, const Response& response) {
  soup_server_message_set_status(message, response.status, nullptr);
  // The body is copied because the response is a local of OnRequest and may be gone before libsoup
  // sends it.
  soup_server_message_set_response(message, response.type.c_str(), SOUP_MEMORY_COPY,
                                   response.body.data(), response.body.size());
  for (const auto& [name, value] : response.headers) {
    // Replacing lets a listed header override one already set, such as the content type.
    soup_message_headers_replace(soup_server_message_get_response_headers(message), name.c_str(),
                                 value.c_str());
  }
  // A body sent in chunks ends only with its last, empty chunk.
  soup_message_body_complete(soup_server_message_get_response_body(message));
}

void SendHalf(GIOStream* connection, const Response& response) {
  const std::string text = "HTTP/1.1 " + std::to_string(response.status) +
                           " Half\r\nContent-Type: " + response.type +
                           "\r\nContent-Length: " + std::to_string(response.body.size() * 2) +
                           "\r\n\r\n" + response.body;
  g_output_stream_write_all(g_io_stream_get_output_stream(connection), text.data(), text.size(),
                            nullptr, nullptr, nullptr);
}

}  // namespace

class TestServer::Thread {
 public:
  Thread() {
    std::promise<void> listening;
    thread_ = std::thread([&] { Run(listening); });
    // Waits until the port is known, so a URL can be built as soon as the server exists.
    listening.get_future().wait();
  }

  ~Thread() {
    // The flag is set before the wakeup, so that the loop sees it when its blocking iteration
    // returns.
    stopping_ = true;
    g_main_context_wakeup(context_.get());
    thread_.join();
  }

  int port = 0;
  std::mutex mutex;
  std::map<std::string, std::function<Response(const Request&)>> handlers;
  std::vector<Request> requests;

 private:
  void Run(std::promise<void>& listening) {
    // libsoup attaches its sources to the thread's default context, so this comes before the
    // server is made. The inner block destroys the server before the context is popped.
    g_main_context_push_thread_default(context_.get());
    {
      const GObjectPtr<SoupServer> server(soup_server_new(nullptr, nullptr));
      soup_server_add_handler(server.get(), nullptr, OnRequest, this, nullptr);
      // Port 0 lets the system pick a free one, which is then read back from the server's address.
      soup_server_listen_local(server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
      GSList* uris = soup_server_get_uris(server.get());
      port = g_uri_get_port(static_cast<GUri*>(uris->data));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      listening.set_value();

      while (!stopping_) g_main_context_iteration(context_.get(), /*may_block=*/true);
      soup_server_disconnect(server.get());
      held_connections_.clear();
    }
    g_main_context_pop_thread_default(context_.get());
  }

  static void OnRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                        void* data) {
    auto& self = *static_cast<Thread*>(data);
    const Response response = self.GetResponse(ReadRequest(message));
    if (response.ending == Response::Ending::kWhole) return SendWhole(message, response);

    // Once the connection is stolen, libsoup neither answers on it nor closes it.
    GObjectPtr<GIOStream> connection(soup_server_message_steal_connection(message));
    if (response.ending != Response::Ending::kSilent) SendHalf(connection.get(), response);
    if (response.ending == Response::Ending::kCutOff) {
      g_io_stream_close(connection.get(), nullptr, nullptr);
    }
    // Holding the reference keeps a stalled or silent connection open until the server stops;
    // dropping it here would close it, and the client would see an end.
    self.held_connections_.push_back(std::move(connection));
  }

  Response GetResponse(const Request& request) {
    std::unique_lock lock(mutex);
    requests.push_back(request);
    const auto entry = handlers.find(request.path);
    if (entry == handlers.end()) return {.body = "Not found", .status = SOUP_STATUS_NOT_FOUND};
    // The handler is copied and the lock released before the call. A handler may thus call Handle
    // or GetRequests, which take the same mutex, and replacing it meanwhile does not destroy the
    // one that is running.
    const auto handler = entry->second;
    lock.unlock();
    return handler(request);
  }

  const platform::Owned<GMainContext, g_main_context_unref> context_{g_main_context_new()};
  std::vector<GObjectPtr<GIOStream>> held_connections_;
  std::atomic<bool> stopping_ = false;
  // Started in the constructor's body, when the members that Run uses already exist.
  std::thread thread_;
};

TestServer::TestServer() : thread_(std::make_unique<Thread>()) {}

TestServer::~TestServer() = default;

void TestServer::Serve(const std::string& path, Response response) {
  Handle(path, [response = std::move(response)](const Request&) { return response; });
}

void TestServer::Handle(const std::string& path, std::function<Response(const Request&)> handler) {
  const std::lock_guard lock(thread_->mutex);
  thread_->handlers[path] = std::move(handler);
}

std::string TestServer::GetUrl(std::string_view path, std::string_view host) const {
  return "http://" + std::string(host) + ':' + std::to_string(thread_->port) + std::string(path);
}

std::u16string TestServer::GetWideUrl(std::string_view path, std::string_view host) const {
  return platform::Utf8ToWide(GetUrl(path, host));
}

std::vector<Request> TestServer::GetRequests(std::string_view path) const {
  const std::lock_guard lock(thread_->mutex);
  std::vector<Request> matching = thread_->requests;
  // An empty path keeps all requests.
  std::erase_if(matching,
                [&](const Request& request) { return !path.empty() && request.path != path; });
  return matching;
}

std::vector<std::string> TestServer::GetDecodedQueries(std::string_view path) const {
  std::vector<std::string> texts;
  for (const Request& request : GetRequests(path)) {
    std::string text;
    for (size_t i = 0; i < request.query.size(); ++i) {
      // In "a%20b" the digits "20" are read as hexadecimal 32, a space, and i moves on to the
      // second digit. A percent sign with fewer than two characters after it is copied as it is.
      if (request.query[i] == '%' && i + 2 < request.query.size()) {
        text += static_cast<char>(std::stoi(request.query.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        text += request.query[i];
      }
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace velmo::test
