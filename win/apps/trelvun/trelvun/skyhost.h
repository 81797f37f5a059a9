#pragma once
// The project documents' view of the program: message boxes owned by the
// main frame, the frame's caption and almanac pane, the clock, the time
// settings and the DOP axis setting.

#include "win/apps/trelvun/project/projhost.h"

namespace owl {
class TWindow;
}

class VSkyvaneProjectHost : public VProjectHostAbstract {
public:
    // frame: the main frame, not owned.
    explicit VSkyvaneProjectHost(owl::TWindow& frame) : frame_(frame) {}

    std::unique_ptr<VEpochProgressAbstract> CreateProgress(const std::string& text, int64_t range) override;
    void ShowWarning(const std::string& text) override { ShowMessage(text, false); }
    void SetWaitCursor(bool on) override;
    bool Ask(const VOpenQuestion& question, const std::string& text) override;
    void Report(const std::string& text, int captionId) override;
    void ReportError(const std::string& text, int captionId) override;
    void ShowMessage(const std::string& text, bool error = false) override;
    void SetAlmanacPane(const std::string& text) override;
    void SetDocumentTitle(const std::string& title) override;
    GPSTEMPS CurrentTime() override;
    int GetTimeFormat() override;
    int32_t GetLocalOffset() override;
    int GetDopAxis() override;
    int GetDopPlotTop() override;
    int GetColorCount() override;

private:
    owl::TWindow& frame_;
};
