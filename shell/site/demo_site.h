#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::shell {

// The small site that stands in for the platform's servers, on a free loopback port and a thread
// of its own, so that it answers while the user-interface thread waits. Each platform host is a
// name under "localhost", which gives it an origin of its own: "http://vm.localhost:PORT" serves
// the folder "vm" of the site, and "/common/" is the same folder on every host. Only regular files
// inside the site are served; no path leaves it, and no symbolic link is followed.
class DemoSite {
 public:
  // The platform's hosts: the folder names of the site.
  static constexpr const char* kVmHost = "vm";
  static constexpr const char* kAppsHost = "apps";

  // Null, with the reason, when the folder cannot be opened or no port is free.
  static std::unique_ptr<DemoSite> Start(const std::string& folder, std::string& error);
  ~DemoSite();

  uint16_t port() const;

  // "http://NAME.localhost:PORT".
  std::string GetOrigin(std::string_view host) const;

  // The settings that point the runtime at the site: each variable's name and value.
  std::vector<std::pair<std::string, std::string>> GetSettings() const;

 private:
  class Server;

  explicit DemoSite(std::unique_ptr<Server> server);

  std::unique_ptr<Server> server_;
};

}  // namespace velmo::shell
