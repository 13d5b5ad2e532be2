/*
 * Creates singletons with different lifetime orders and reads from a shared journal that teardown
 * goes by ascending order, with ties in order of creation.
 */
#include "webapp/common/singlton.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

std::string journal;

template <char kName, int kOrder = 0>
class Service : public Singlton<Service<kName, kOrder>> {
 public:
  ~Service() override { journal += {'~', kName, ' '}; }

  void Init() override {
    // Instance() must already return this object while Init() runs.
    EXPECT_EQ(&Service::Instance(), this);
    journal += {'+', kName, ' '};
  }
  void Uninit() override { journal += {'-', kName, ' '}; }

 private:
  int GetLifetimeOrder() const override { return kOrder; }
};

TEST(Singlton, AllAreUninitialisedInOrderBeforeAnyIsDestroyed) {
  Service<'z', 1>::Instance();
  Service<'b'>::Instance();
  Service<'c'>::Instance();
  // A repeated request must not initialise again, so the journal holds a single +b.
  Service<'b'>::Instance();
  Service<'a', -1>::Instance();
  LifetimeRegistry::Instance().TearDown();
  EXPECT_EQ(journal, "+z +b +c +a -a -b -c -z ~a ~b ~c ~z ");
}

}  // namespace
}  // namespace velmo
