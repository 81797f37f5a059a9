#pragma once
// The conversion run behind the dialog's OK: checks the names, prepares every
// input (header, overwrite prompts, header dialog) and, only when all are
// prepared, converts them one after the other and reports each result. It
// reaches the user only through ConversionUi, so it runs without windows.

#include <memory>
#include <string>
#include <vector>

#include "kestrova/convert/converter.h"
#include "kestrova/convert/records.h"

namespace kestrova {

// The texts of the RINEX header dialog.
struct HeaderForm {
    std::string agency, observer, organization, comments;
    std::string antennaSerial, antennaType;
    std::string eastOffset, northOffset, antennaHeight;
    std::string markerName, markerNumber;
};

// The four texts the header dialog offers again for the next file.
struct RememberedTexts {
    std::string observer, organization, agency, comments;
};

class ConversionUi {
public:
    enum class Focus { ObsOutput, EphOutput, GloOutput, InputButton };
    enum class Overwrite { Yes, YesToAll, No };

    virtual ~ConversionUi() = default;
    // A message with an error icon.
    virtual void ShowError(const std::string& caption, const std::string& text) = 0;
    // A message without icon.
    virtual void ShowInfo(const std::string& caption, const std::string& text) = 0;
    virtual void SetFocus(Focus focus) = 0;
    // Asked only for a file that exists.
    virtual Overwrite AskOverwrite(const std::string& path) = 0;
    // The header dialog; false when the user cancelled it. The form holds
    // what the user typed either way.
    virtual bool EditHeader(const std::string& caption, HeaderForm& form) = 0;
    // A progress display for one file; null for none.
    virtual std::unique_ptr<PProgressBarAbstract> CreateProgress() = 0;
};

struct ConversionSwitches {
    bool alignedOnly = false;
    bool gpsOnly = false;
    bool noC2 = true;
};

class ConversionDriver {
public:
    ConversionDriver(const PKestrovaProgramID& id, ConversionUi& ui) : id_(id), ui_(ui) {}

    // True when the run went through (the dialog then closes), false when it
    // stopped at a check, a refused overwrite or a cancelled header dialog.
    // `outputEditsHoldText` tells whether any output edit holds text.
    bool Run(const std::vector<ConversionFileNames>& files, bool outputEditsHoldText,
             const ConversionSwitches& switches);

    bool YesToAll() const { return yesToAll_; }
    const RememberedTexts& Remembered() const { return remembered_; }

    // What a finished conversion says: the caption is the input's name.
    static std::string ResultText(const ConversionCounts& counts);
    // What a failed conversion says: the input's name, and for an output
    // that could not be written its name, why and what to do.
    static std::string FailureText(const ConversionFileNames& f, const PRinexConverter& converter);
    // The caption of a result that failed; null for one that went through.
    static const char* FailureCaption(ConvertResult result);

private:
    // `input` is the input's bytes as read for the run, null when not read.
    bool Prepare(const ConversionFileNames& f, const std::shared_ptr<const std::vector<unsigned char>>& input,
                 size_t index, const ConversionSwitches& switches, PKestrovaOptions& options,
                 std::unique_ptr<NReceiver>& receiver);
    bool ConfirmOverwrite(const std::string& path);
    void Report(const ConversionFileNames& f, const PRinexConverter& converter, const ConversionCounts& counts);

    PKestrovaProgramID id_;
    ConversionUi& ui_;
    bool yesToAll_ = false;
    RememberedTexts remembered_;
};

// The outputs the dialog proposes for an input: its folder and base name
// with the extensions yyO, yyN and yyG, yy being the year of the input's
// first epoch (the current year when the file tells none).
ConversionFileNames DefaultFileNames(const std::string& input);

// Where the orbits of `input`, read by `receiver`, are: an Ashtech B-file's
// in the E-file beside it, every other file's in itself.
std::string EphemerisInputOf(const std::string& input, const NReceiver* receiver);

// Copies the header dialog's texts into the options, each cut to its field.
void CopyHeaderForm(const HeaderForm& form, PKestrovaOptions& options);

}  // namespace kestrova
