#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_server.h"
#include "tests/webapp/browser/recording_receiver.h"
#include "webapp/interfaces/browser.h"

namespace velmo::test {

class ScriptPage;

// Real pages from a loopback server in a browser of either engine, which a fixture makes and hands
// to Start. The checks are the behaviours that both engines share, each the whole of one test.
class BrowserPageFixture : public testing::Test {
 protected:
  // Subscribes the receiver to the browser and shows it in the window.
  void Start(IVLBrowser& browser);

  // Navigates the top level and waits until its document has completed.
  bool Load(const std::string& path, std::string_view host = "127.0.0.1");
  bool TitleIs(std::u16string_view title);

  void CheckTheAppFrameIsProbedUntilReady();
  // The death of the web process is the navigation error of a lost connection.
  void CheckAReloadRecoversFromADeadWebProcess();
  void CheckLoadingTextsOfTheVmHostAndOfFrames();
  void CheckNoScrollBarsFromTheNextDocumentOn();
  // Each top-level load that the engine refuses or stops for a reason of its own is a navigation
  // error, logged once with that reason.
  void CheckEveryRefusalOfTheEngineIsANavigationError();
  // Neither a navigation that gives way to another nor one that the owner stops.
  void CheckNoFailureForANavigationReplacedOrStopped();
  // A page that navigates itself is announced with the address it goes to, not the one it leaves.
  void CheckTheLoadingTextFollowsTheAddressNavigatedTo();
  // A frame's navigation error is logged and never reported.
  void CheckAFramesNavigationErrorsAreOnlyLogged();
  // Calls from a frame, from the top document and from the frame's kept reference to
  // window.external; `caller` tells for which document the runtime takes a call to be made.
  void CheckEachCallIsMadeForItsOwnDocument(const std::function<std::u16string()>& caller);
  // Each calling document has the origin that the engine gives it, whatever its URL's text;
  // `origin` tells which origin the runtime takes a call to come from.
  void CheckEachCallerHasItsDocumentsOrigin(const std::function<std::u16string()>& origin);
  // No put, definition or deletion changes the objects, in sloppy or strict code, in any frame.
  void CheckThePageCannotChangeItsScriptObjects();
  // A frame of another origin calls what reaches nothing of the window's and nothing else, in an
  // ordinary app and in the app store, while the app's own documents go on as before.
  void CheckAFrameOfAnotherOriginIsAGuestOfAnApp();
  void CheckAFrameOfAnotherOriginIsAGuestOfTheAppStore();

  // Shows the page's script API in the browser.
  void UseScriptPage(ScriptPage& page);
  // What the frames' pages told the server ("/heard?TEXT"), in order.
  std::vector<std::string> HeardFromFrames() const;
  [[nodiscard]] bool WaitToHear(const std::string& what) const;

  TestServer server_;
  TopWindow window_;
  RecordingReceiver receiver_;

 private:
  IVLBrowser* page_browser_ = nullptr;
};

}  // namespace velmo::test
