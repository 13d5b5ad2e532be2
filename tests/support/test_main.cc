/*
 * Runs tests that need a private home but no display.
 */
#include <gmock/gmock.h>

#include "tests/support/private_home.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const velmo::test::PrivateHome home;
  return RUN_ALL_TESTS();
}
