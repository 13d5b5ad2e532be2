#include "tests/webapp/script/script_page.h"

#include "webapp/interfaces/app_run_info.h"

namespace velmo::test {

HResult RecordingModuleHost::GetMonitorLog(std::u16string_view name, uint32_t type_id,
                                           IJsonParam* result) {
  result->AddValue(u"type", std::u16string(name));
  result->AddValue(u"typeId", type_id);
  return kOk;
}

std::shared_ptr<FakeHost> GetSharedHost() {
  // A weak reference leaves ownership with the pages: the host goes with the last of them, and the
  // next caller gets a new one.
  static std::weak_ptr<FakeHost> shared;
  auto host = shared.lock();
  if (!host) shared = host = std::make_shared<FakeHost>();
  return host;
}

ScriptPage::ScriptPage(uint32_t app_id, RunInfo* shared_run_info) : host_(GetSharedHost()) {
  // A record passed in is kept by raw pointer, so it has to outlive the page.
  if (!shared_run_info) {
    own_run_info_ = std::make_unique<RunInfo>();
    own_run_info_->appId = app_id;
    own_run_info_->classId = FakeHost::kClassId;
  }
  run_info_ = shared_run_info ? shared_run_info : own_run_info_.get();
  registry_ = std::make_unique<BrowserServiceImpl>(run_info_, module_host);
  registry_->InitModules();
  external_ = platform::MakeRef<WebExternal>(run_info_);
  external_->SetContext(registry_.get());
  external_->Init();
}

ScriptPage::~ScriptPage() {
  // The external object was handed the registry as a raw pointer, so the page lets go of it before
  // the registry shuts down.
  external_ = nullptr;
  registry_->Shutdown();
  registry_.reset();
}

std::u16string ScriptPage::ObtainKey() {
  auto* app_info = FindModule<AppRunInfo>(registry_.get());
  const auto token = app_info->AddToken(u"");
  const CallResult answer =
      Call(u"velmo.system.getKey", {Object({{u"clientToken", int32_t(*token)}})});
  return ReadText(answer.value, u"key");
}

CallResult ScriptPage::Call(std::u16string_view path, std::vector<Variant> arguments,
                            bool want_result) {
  return CallPath(external_.get(), path, std::move(arguments), want_result);
}

CallResult ScriptPage::CallWithKey(std::u16string_view path, std::vector<Variant> arguments,
                                   bool want_result) {
  arguments.insert(arguments.begin(), run_info_->accessKey);
  return Call(path, std::move(arguments), want_result);
}

}  // namespace velmo::test

#include "tests/support/wait.h"
#include "webapp/script/json_param.h"

namespace velmo::test {

RecordingWindow::RecordingWindow() { CreateWindow({.kind = platform::WindowKind::kMessageOnly}); }

std::optional<intptr_t> RecordingWindow::ProcessWindowMessage(const Message& message) {
  // Messages below kMsgUser are answered with 0 as well, but leave no record.
  if (message.id >= platform::kMsgUser) messages_.push_back(message);
  return 0;
}

std::vector<Message> RecordingWindow::TakeMessages() {
  DispatchQueuedMessages();
  return std::exchange(messages_, {});
}

RefPtr<IJsonParam> FakeBrowser::CreateJsonParam() { return NewJsonParam(); }

}  // namespace velmo::test
