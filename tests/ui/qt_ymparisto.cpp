// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for every test of the windows. gtest_main runs the tests;
// this environment creates the application before the first one and deletes
// it after the last.

#include <memory>

#include <gtest/gtest.h>
#include <QApplication>

namespace {

class QtYmpäristö : public ::testing::Environment {
 public:
  void SetUp() override {
    // QT_QPA_PLATFORM=offscreen comes from the test registration; a run by
    // hand without it gets the same.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    sovellus_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { sovellus_.reset(); }

 private:
  int argc_ = 1;
  char nimi_[16] = "sirutin_ui_test";
  char* argv_[2] = {nimi_, nullptr};
  std::unique_ptr<QApplication> sovellus_;
};

[[maybe_unused]] ::testing::Environment* const kYmpäristö =
    ::testing::AddGlobalTestEnvironment(new QtYmpäristö);

}  // namespace
