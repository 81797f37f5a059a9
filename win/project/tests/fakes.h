#pragma once
// Doubles shared by the dialog rules' tests: a messenger that records what
// was asked and answers from a script, and a page host that records the
// units-and-datum requests.

#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "win/project/rules/pagerules.h"
#include "win/project/rules/prjtexts.h"

namespace prjtest {

// The shipped record files, copied into a test's own folder.
inline void CopySystemFiles(const std::filesystem::path& to) {
    for (const auto& e : std::filesystem::directory_iterator(ORBELLE_PROJECT_SYSTEM_DIR))
        if (e.path().extension() == ".DAT") std::filesystem::copy_file(e.path(), to / e.path().filename());
}

class ScriptedMessenger : public VProjMessenger {
public:
    int Ask(uint32_t id, const std::string& text, VAskKind, VAskButtons) override {
        ids.push_back(id);
        texts.push_back(text);
        if (answers.empty()) return kAnswerOk;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool ConfirmDelete(const std::string& subject, const std::vector<std::string>& names,
                       const std::string& second) override {
        confirmed.push_back({subject, names, second});
        return confirmAnswer;
    }

    struct Confirmation {
        std::string subject;
        std::vector<std::string> names;
        std::string second;
    };
    std::vector<uint32_t> ids;
    std::vector<std::string> texts;
    std::deque<int> answers;
    std::vector<Confirmation> confirmed;
    bool confirmAnswer = true;
};

struct RecordingHost : VPageHost {
    void UnitsAndDatum(int row, int16_t datum) override { requests.emplace_back(row, datum); }
    std::vector<std::pair<int, int16_t>> requests;
};

}  // namespace prjtest
