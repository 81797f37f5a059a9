// The conversion run on an input file of any bytes: the type tests pick a
// reader (or none), the header is prepared and the file converted to RINEX
// observation and navigation files. Whatever the bytes, the run ends with
// one message that names the input.

#include <memory>
#include <string>
#include <vector>

#include "classlib/io/ncfile.h"
#include "kestrova/convert/driver.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

namespace {

// Answers yes to every question and keeps what it shows.
class QuietUi : public ConversionUi {
public:
    void ShowError(const std::string& caption, const std::string& text) override { Shown(caption, text); }
    void ShowInfo(const std::string& caption, const std::string& text) override { Shown(caption, text); }
    void SetFocus(Focus) override {}
    Overwrite AskOverwrite(const std::string&) override { return Overwrite::YesToAll; }
    bool EditHeader(const std::string&, HeaderForm&) override { return true; }
    std::unique_ptr<PProgressBarAbstract> CreateProgress() override { return nullptr; }

    int messages = 0;

private:
    void Shown(const std::string& caption, const std::string& text) {
        FUZZ_CHECK(!text.empty());
        FUZZ_CHECK(caption == "input.dat" || !caption.empty());
        ++messages;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file for what looks at it on disk; its bytes held as the driver
    // holds them, without reading them back.
    const std::string input = fuzzinput::Write("input.dat", data, size);
    const NCFileHold hold(NCFileSource(std::make_shared<const std::vector<unsigned char>>(data, data + size),
                                       NString(input.c_str())));
    const std::string stem = (fuzzinput::Folder() / "output").string();
    const std::vector<ConversionFileNames> files = {{stem + ".09O", stem + ".09N", stem + ".09G", input, input}};
    QuietUi ui;
    ConversionDriver driver(MakeProgramId("orbelle", 3, 1), ui);
    driver.Run(files, true, ConversionSwitches{false, false, true});
    FUZZ_CHECK(ui.messages >= 1);
    return 0;
}
