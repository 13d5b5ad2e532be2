// Runs the staged shell on both engines and a bare WebKitGTK window in turn, on one page from a
// loopback server, and prints the medians of what a user pays for the runtime: the time from the
// start of the process to the page's first script, the memory of all its processes once the page
// has settled, the cost of one script call, and the shell's processor time with an idle page.
//
// Usage: launch_bench [--runs N]

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop.h"
#include "tests/support/processes.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"

namespace velmo::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::Response;

constexpr uint32_t kControlAppId = 200002001;
constexpr uint32_t kWebKitAppId = 200002002;
constexpr auto kSettleTime = std::chrono::seconds(2);
constexpr auto kIdleSample = std::chrono::seconds(5);

// The same page for every contender. It reports its first script at once, and the cost of a call
// once it has loaded: a call of the runtime's script API where there is one, else one awaited round
// trip through the engine's own message handler. In the runtime it takes the loading picture away
// once loaded, as apps do, since the frame would otherwise animate it for 15 s by design.
constexpr char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Bench</title>
<script>fetch('/first-script');</script></head>
<body><h1>Bench</h1><p>One page, timed.</p>
<script>
async function measure() {
  const external = window.external && window.external.velmo;
  let microseconds;
  if (external) {
    const count = 5000;
    for (let i = 0; i < 200; ++i) window.external.velmo.system.getVersion().version;
    const start = performance.now();
    for (let i = 0; i < count; ++i) window.external.velmo.system.getVersion().version;
    microseconds = (performance.now() - start) * 1000 / count;
  } else {
    const handler = window.webkit.messageHandlers.bench;
    const count = 500;
    for (let i = 0; i < 50; ++i) await handler.postMessage(i);
    const start = performance.now();
    for (let i = 0; i < count; ++i) await handler.postMessage(i);
    microseconds = (performance.now() - start) * 1000 / count;
  }
  fetch('/result?call_us=' + microseconds);
}
window.addEventListener('load', () => {
  // As an app does once it has loaded: the runtime shows its loading picture until then.
  const velmo = window.external && window.external.velmo;
  if (velmo) {
    const token = Number(new URLSearchParams(location.search).get('clienttoken'));
    velmo.window.removeLoading(velmo.system.getKey({clientToken: token}).key);
  }
  setTimeout(measure, 300);
});
</script></body></html>
)";

struct Sample {
  double launch_ms = 0;
  double pss_mb = 0;
  double call_us = 0;
  double cpu_percent = 0;
};

// What the page has told the server during one run.
struct PageReports {
  std::atomic<int64_t> first_script_ns{0};
  std::atomic<double> call_us{0};
  std::atomic<bool> has_result{false};

  void Reset() {
    first_script_ns = 0;
    call_us = 0;
    has_result = false;
  }
};

int64_t Nanoseconds(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

double ReadPssMegabytes(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with("Pss:")) return std::stod(line.substr(4)) / 1024;
  }
  return 0;
}

double ReadTreePss(pid_t root) {
  double total = ReadPssMegabytes(root);
  for (const pid_t pid : test::FindDescendants(root)) total += ReadPssMegabytes(pid);
  return total;
}

// Lets the loop run for a while, so that the child's output is drained and nothing else is waited
// on.
void Pause(Clock::duration duration) {
  const auto until = Clock::now() + duration;
  (void)test::WaitUntil(
      [&] { return Clock::now() >= until; },
      std::chrono::duration_cast<std::chrono::milliseconds>(duration) + std::chrono::seconds(1));
}

class Bench {
 public:
  Bench() {
    server_.Serve("/app.html", Response{.body = kPage});
    server_.Serve("/blank.html", Response{.body = "<!doctype html><title></title>"});
    server_.Handle("/first-script", [this](const test::Request&) {
      reports_.first_script_ns = Nanoseconds(Clock::now());
      return Response{.body = "", .type = "text/plain"};
    });
    server_.Handle("/result", [this](const test::Request& request) {
      const std::string prefix = "call_us=";
      if (request.query.starts_with(prefix)) {
        reports_.call_us = std::stod(request.query.substr(prefix.size()));
      }
      reports_.has_result = true;
      return Response{.body = "", .type = "text/plain"};
    });
    WriteCatalog();
    const std::string origin = server_.GetUrl("");
    const std::string host = origin.substr(0, origin.size() - 1);
    for (const char* name :
         {"VELMO_VM_URL", "VELMO_LOGIN_URL", "VELMO_KIX_LOGIN_URL", "VELMO_APPSTORE_URL",
          "VELMO_APPSTORE_CGI_URL", "VELMO_MODULE_PAGES_URL", "VELMO_WALLPAPER_IMAGE_URL"}) {
      setenv(name, host.c_str(), /*overwrite=*/true);
    }
  }

  std::optional<Sample> RunBare() {
    return Run({(bin_ / "bare_view").string(), server_.GetUrl("/app.html")});
  }

  std::optional<Sample> RunShell(uint32_t app_id) {
    return Run({(stage_ / "velmo-shell").string(), "--catalog", catalog_.string(),
                std::to_string(app_id)});
  }

 private:
  void WriteCatalog() {
    const std::string url = server_.GetUrl("/app.html");
    std::ofstream(catalog_) << R"({"account": 10001, "clientKey": "bench", "velmoID": "bench",
      "apps": [{"id": )" << kControlAppId
                            << R"(, "name": "Bench", "runUrl": ")" << url << R"("},
               {"id": )" << kWebKitAppId
                            << R"(, "name": "Bench", "runUrl": ")" << url
                            << R"(", "engine": "webkit"}]})";
  }

  std::optional<Sample> Run(const std::vector<std::string>& command) {
    reports_.Reset();
    // Each run starts from empty caches, as a first launch would.
    const fs::path home = fs::temp_directory_path() / ("velmo-bench-" + std::to_string(++run_));
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("HOME", home.c_str(), /*overwrite=*/true);
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), /*overwrite=*/true);

    const auto start = Clock::now();
    test::ChildProcess child(command);
    Sample sample;
    if (!test::WaitUntil([&] { return reports_.first_script_ns != 0; }) ||
        !test::WaitUntil([&] { return reports_.has_result.load(); })) {
      std::fprintf(stderr, "%s did not report: %s\n", command[0].c_str(),
                   child.GetErrors().c_str());
      return std::nullopt;
    }
    sample.launch_ms = static_cast<double>(reports_.first_script_ns - Nanoseconds(start)) / 1e6;
    sample.call_us = reports_.call_us;

    Pause(kSettleTime);
    sample.pss_mb = ReadTreePss(child.pid());
    const auto cpu_before =
        platform::GetProcessorTime(child.pid()).value_or(std::chrono::milliseconds::zero());
    const auto sample_start = Clock::now();
    Pause(kIdleSample);
    const double seconds = std::chrono::duration<double>(Clock::now() - sample_start).count();
    const auto cpu_used = platform::GetProcessorTime(child.pid()).value_or(cpu_before) - cpu_before;
    sample.cpu_percent = std::chrono::duration<double>(cpu_used).count() / seconds * 100;

    kill(child.pid(), SIGTERM);
    (void)child.WaitForExit();
    fs::remove_all(home);
    return sample;
  }

  const fs::path bin_ = fs::canonical("/proc/self/exe").parent_path();
  const fs::path stage_ = VELMO_STAGE_BIN_DIR;
  const fs::path catalog_ = fs::temp_directory_path() / "velmo-bench-catalog.json";
  test::TestServer server_;
  PageReports reports_;
  int run_ = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Medians {
  double launch_ms;
  double pss_mb;
  double call_us;
  double cpu_percent;
};

Medians Summarise(const std::vector<Sample>& samples) {
  auto column = [&](double Sample::*field) {
    std::vector<double> values;
    for (const Sample& sample : samples) values.push_back(sample.*field);
    return Median(values);
  };
  return {column(&Sample::launch_ms), column(&Sample::pss_mb), column(&Sample::call_us),
          column(&Sample::cpu_percent)};
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) {
  using namespace velmo::bench;
  int runs = 5;
  if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));

  for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                           "http_proxy", "https_proxy", "all_proxy"}) {
    unsetenv(name);
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", /*overwrite=*/true);
  setenv("GSETTINGS_BACKEND", "memory", /*overwrite=*/true);
  setenv("NO_AT_BRIDGE", "1", /*overwrite=*/true);
  velmo::test::StartPrivateDesktop();
  Bench bench;
  std::vector<Sample> bare;
  std::vector<Sample> control;
  std::vector<Sample> webkit;
  const auto record = [](std::vector<Sample>& samples, std::optional<Sample> sample) {
    if (sample) samples.push_back(*sample);
    return sample.has_value();
  };
  // In turn, so that whatever else the machine does falls on all three alike.
  for (int run = 0; run < runs; ++run) {
    if (!record(bare, bench.RunBare()) || !record(control, bench.RunShell(kControlAppId)) ||
        !record(webkit, bench.RunShell(kWebKitAppId))) {
      return 1;
    }
    std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
  }

  const Medians base = Summarise(bare);
  std::printf("Medians of %d runs\n\n", runs);
  std::printf("%-22s %12s %12s %14s %10s\n", "", "launch (ms)", "PSS (MB)", "call (us)", "CPU (%)");
  std::printf("%-22s %12.1f %12.1f %14.2f %10.2f\n", "bare WebKitGTK window", base.launch_ms,
              base.pss_mb, base.call_us, base.cpu_percent);
  for (const auto& [name, samples] :
       {std::pair{"shell, control engine", &control}, std::pair{"shell, WebKit engine", &webkit}}) {
    const Medians shell = Summarise(*samples);
    std::printf("%-22s %12.1f %12.1f %14.2f %10.2f\n", name, shell.launch_ms, shell.pss_mb,
                shell.call_us, shell.cpu_percent);
    std::printf("%-22s %11.2fx %11.2fx %13.2fx\n", "  ratio to bare",
                shell.launch_ms / base.launch_ms, shell.pss_mb / base.pss_mb,
                shell.call_us / base.call_us);
  }
  std::printf(
      "\nLimits: launch and PSS at most 1.10x, a call at most 0.5x one round trip, "
      "CPU at most 1%% of a core.\n");
  return 0;
}
