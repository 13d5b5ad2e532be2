/*
 * Keeps the current group in one process-wide slot: a launch swaps its own in and puts the earlier
 * one back at its end, last in, first out.
 */
#include "platform/page/web_process_group.h"

#include <utility>

namespace velmo::platform {
namespace {

std::shared_ptr<WebProcessGroup>& GetCurrent() {
  static std::shared_ptr<WebProcessGroup> current;
  return current;
}

}  // namespace

WebProcessLaunch::WebProcessLaunch(std::shared_ptr<WebProcessGroup> group)
    : previous_(std::exchange(GetCurrent(), std::move(group))) {}

WebProcessLaunch::~WebProcessLaunch() { GetCurrent() = std::move(previous_); }

std::shared_ptr<WebProcessGroup> WebProcessLaunch::Current() { return GetCurrent(); }

}  // namespace velmo::platform
