#pragma once
// A test fixture that keeps the message boxes the code under test shows.

#include <gtest/gtest.h>

#include "win/winext/msgboxr.h"

class RecordedBoxes : public ::testing::Test {
protected:
    void SetUp() override { previous_ = vSetMessageBoxPresenter(&boxes_); }
    void TearDown() override { vSetMessageBoxPresenter(previous_); }
    const std::vector<VRecordingMessageBoxPresenter::Box>& Boxes() const { return boxes_.Boxes(); }

    VRecordingMessageBoxPresenter boxes_;
    VMessageBoxPresenter* previous_ = nullptr;
};
