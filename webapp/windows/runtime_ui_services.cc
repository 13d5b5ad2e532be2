#include "webapp/windows/runtime_ui_services.h"

#include "webapp/browser/browser_factory.h"
#include "webapp/browser/event_controllor.h"

namespace velmo {

void RuntimeUiServices::OnModalLoopStarted() { BrowserFactory::Instance().StartInnerMessagePump(); }

void RuntimeUiServices::OnModalLoopEnded() { BrowserFactory::Instance().EndInnerMessagePump(); }

void RuntimeUiServices::OnLoadingRemoved() {
  EventControllor::Instance().FireEvent(kRemoveLoadingEvent);
}

}  // namespace velmo
