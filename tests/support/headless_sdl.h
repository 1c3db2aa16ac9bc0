// The fixture of every test that opens SDL's video: the dummy driver, so windows open with no
// display; after each test the presenter is closed and the driver setting put back.
#pragma once

#include <gtest/gtest.h>

#include "platform/presenter.h"
#include "tests/support/scoped_env.h"

namespace testsupport {

class HeadlessSdlTest : public testing::Test {
 protected:
  void TearDown() override { PresenterClose(); }

  ScopedEnv videoDriver{"SDL_VIDEODRIVER", "dummy"};
};

}  // namespace testsupport
