/*
 * Runs tests on a private desktop, started after the private home, which clears DISPLAY; listing
 * tests needs neither.
 */
#include <gmock/gmock.h>

#include "tests/support/desktop.h"
#include "tests/support/private_home.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const velmo::test::PrivateHome home;
  velmo::test::StartPrivateDesktop();
  return RUN_ALL_TESTS();
}
