// What the table tests share, native and under Wine: a fresh instance made before each test and
// freed after it, whose records the test fills.
#pragma once
#include <gtest/gtest.h>

#include "hub.h"
#include "recordhub.h"

namespace recordhub::test {

struct InfoFixture : ::testing::Test {
  HRECORDHUB h = nullptr;
  Info* info = nullptr;

  void SetUp() override {
    h = RECORDHUBCreateInfo(nullptr);
    ASSERT_NE(h, nullptr);
    info = Lookup(h);
  }
  void TearDown() override { RECORDHUBDeleteInfo(h); }
};

}  // namespace recordhub::test
