/*
 * Lets documents run without a user interface. Warnings, reports and messages go into one list in
 * the order they come, without their kind, while the pane and the title keep only the latest text.
 * Questions are answered with yes and leave no trace.
 */
#pragma once
// A project host that records what the documents show, with a fixed clock.

#include <string>
#include <vector>

#include "win/apps/trelvun/project/projhost.h"

class RecordingHost : public VProjectHostAbstract {
public:
    std::unique_ptr<VEpochProgressAbstract> CreateProgress(const std::string&, int64_t) override { return nullptr; }
    void ShowWarning(const std::string& text) override { messages.push_back(text); }
    void SetWaitCursor(bool) override {}
    bool Ask(const VOpenQuestion&, const std::string&) override { return true; }
    void Report(const std::string& text, int) override { messages.push_back(text); }
    void ShowMessage(const std::string& text, bool) override { messages.push_back(text); }
    void SetAlmanacPane(const std::string& text) override { pane = text; }
    void SetDocumentTitle(const std::string& text) override { title = text; }
    GPSTEMPS CurrentTime() override { return now; }
    int GetTimeFormat() override { return timeFormat; }
    int32_t GetLocalOffset() override { return localOffset; }
    int GetDopAxis() override { return 100; }
    int GetColorCount() override { return colorCount; }

    std::vector<std::string> messages;
    std::string pane, title;
    // Day 3 of week 2400, counted from 0, at 05:00:12.34, since 360000 ticks make an hour.
    GPSTEMPS now{2400, 3 * kTicksPerDay + 5 * 360000 + 1234};
    int timeFormat = 1;
    int32_t localOffset = 0;
    int colorCount = 256;
};
