/*
 * Takes a list of files through their conversions and puts the questions and results to the user
 * through ui_. Run works in two rounds: Prepare reads each header and gets the user's answers, and
 * only when that went well for the whole list does the converting begin. The receivers and input
 * bytes of the first round are kept in vectors, by file index, for the second. A refusal in the
 * first round ends the run with nothing converted; a failure in the second is reported, and the
 * next file follows.
 */
#include "kestrova/convert/driver.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "classlib/io/ashtech/ashtrcvr.h"
#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/io/ncfile.h"
#include "kestrova/convert/heldinput.h"
#include "kestrova/convert/inputheader.h"
#include "kestrova/convert/messages.h"
#include "kestrova/convert/whyunreadable.h"

namespace kestrova {

namespace fs = std::filesystem;

namespace {

std::string ProgramCaption(const PKestrovaProgramID& id)
{
    // The name is a fixed-size field that may be filled to its end without a terminating zero, so
    // its length is bounded by the array.
    std::string name(id.name, strnlen(id.name, sizeof id.name));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// Leaves the folder out of dialog titles and messages.
std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

// Whether a conversion before file i in the run writes a file that is its input.
bool WrittenBefore(const std::vector<ConversionFileNames>& files, size_t i)
{
    // Names are compared whether or not the earlier conversion succeeded or wrote that output; a
    // match too many only costs another read of the input.
    for (size_t j = 0; j < i; ++j)
        for (const std::string* out : {&files[j].obsOutput, &files[j].gpsNavOutput, &files[j].gloNavOutput})
            if (IsSameFile(*out, files[i].obsInput))
                return true;
    return false;
}

}  // namespace

std::string EphemerisInputOf(const std::string& input, const NReceiver* receiver)
{
    // The cast gives null for a null receiver as well, so an input that could not be opened is its
    // own ephemeris source.
    if (dynamic_cast<const NAshtechReceiver*>(receiver))
        return NAshtechBFile::CompanionName(input, 'E');
    return input;
}

// The names are the input's without its extension, plus the two-digit year and a letter:
// data/site.dat with a first epoch in 2004 gives data/site.04O, data/site.04N and data/site.04G.
ConversionFileNames DefaultFileNames(const std::string& input)
{
    int year = 0;
    std::string ephemerides = input;
    try {
        std::unique_ptr<NReceiver> r(GetReceiver(NString(input.c_str()), 1, 1, 0));
        if (r && !r->GetHeader().firstEpoch.IsZero())
            year = CalendarOf(r->GetHeader().firstEpoch).year;
        ephemerides = EphemerisInputOf(input, r.get());
    } catch (const OrbelleException&) {
        // Not readable now: the driver reports it when converting.
    }
    // Without a first epoch the current year in local time stands in, so that the names are
    // complete even for an input that cannot be read.
    if (year == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
    }
    char yy[8];
    std::snprintf(yy, sizeof yy, ".%02d", year % 100);
    const fs::path p(input);
    const std::string stem = (p.parent_path() / p.stem()).string() + yy;
    return {stem + "O", stem + "N", stem + "G", input, ephemerides};
}

// Each value passes through Bounded with the limit of its own field, whatever length the dialog
// let through.
void CopyHeaderForm(const HeaderForm& form, PKestrovaOptions& o)
{
    o.agency = Bounded(form.agency, field::kAgency);
    o.observer = Bounded(form.observer, field::kObserver);
    o.organization = Bounded(form.organization, field::kOrganization);
    o.comments = Bounded(form.comments, field::kComments);
    o.antennaSerial = Bounded(form.antennaSerial, field::kAntennaSerial);
    o.antennaType = Bounded(form.antennaType, field::kAntennaType);
    o.markerName = Bounded(form.markerName, field::kMarkerName);
    o.markerNumber = Bounded(form.markerNumber, field::kMarkerNumber);
    o.antennaHeight = Bounded(form.antennaHeight, field::kOffset);
    o.eastOffset = Bounded(form.eastOffset, field::kOffset);
    o.northOffset = Bounded(form.northOffset, field::kOffset);
}

std::string ConversionDriver::ResultText(const ConversionCounts& c)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s\n%s%ld\n%s%ld\n%s%ld", messages::kComplete,
                  messages::kObservations, c.observations, messages::kGpsOrbits, c.gpsOrbits,
                  messages::kGloOrbits, c.gloOrbits);
    std::string text = buf;
    // Shown only when orbits were left out, to explain a GPS count that is lower than the input
    // would suggest.
    if (c.gpsOrbitsLeftOut > 0) {
        std::snprintf(buf, sizeof buf, messages::kGpsOrbitsLeftOut, c.gpsOrbitsLeftOut);
        text = text + "\n" + buf;
    }
    return text;
}

bool ConversionDriver::ConfirmOverwrite(const std::string& path)
{
    std::error_code ec;
    // A path that cannot be examined counts as absent and is not asked about. Once the user has
    // said yes to all, no later file brings up the question.
    if (yesToAll_ || !fs::exists(path, ec))
        return true;
    switch (ui_.AskOverwrite(path)) {
    case ConversionUi::Overwrite::YesToAll:
        yesToAll_ = true;
        return true;
    case ConversionUi::Overwrite::Yes:
        return true;
    case ConversionUi::Overwrite::No:
        break;
    }
    return false;
}

// Does the part of one file that needs the user: header, overwrite questions, header dialog. False
// means that the user declined or the header could not be read, and Run then stops. On success
// options is complete and receiver may hold the reader that was opened for the header.
bool ConversionDriver::Prepare(const ConversionFileNames& f, const InputBytes& input, size_t index,
                               const ConversionSwitches& switches, PKestrovaOptions& options,
                               std::unique_ptr<NReceiver>& receiver)
{
    std::string why;
    const InputHold hold(input, f.obsInput);
    if (!ReadInputHeader(options, f.obsInput.c_str(), &why, &receiver)) {
        ui_.ShowError(messages::kInvalidInputHeader, why.empty() ? f.obsInput : f.obsInput + "\n\n" + why);
        return false;
    }
    // Every output that exists is asked about, the GLONASS file too.
    if (!ConfirmOverwrite(f.obsOutput) || !ConfirmOverwrite(f.gpsNavOutput))
        return false;
    if (!switches.gpsOnly && !ConfirmOverwrite(f.gloNavOutput))
        return false;

    HeaderForm form;
    // The first file's dialog starts with what its header says. Later ones take observer,
    // organization, agency and comments from the dialog before, so they are typed once, while
    // antenna and marker come from each file's own header.
    if (index == 0) {
        form.observer = options.observer;
        form.organization = options.organization;
        form.agency = options.agency;
        form.comments = options.comments;
    } else {
        form.observer = remembered_.observer;
        form.organization = remembered_.organization;
        form.agency = remembered_.agency;
        form.comments = remembered_.comments;
    }
    form.antennaSerial = options.antennaSerial;
    form.antennaType = options.antennaType;
    form.eastOffset = options.eastOffset;
    form.northOffset = options.northOffset;
    form.antennaHeight = options.antennaHeight;
    form.markerName = options.markerName;
    form.markerNumber = options.markerNumber;
    const bool ok = ui_.EditHeader(messages::kHeaderDialogTitle + BaseName(f.obsInput), form);
    remembered_ = {form.observer, form.organization, form.agency, form.comments};
    if (!ok)
        return false;
    // The form is a copy, so the user's edits reach the options only after the dialog was
    // accepted.
    CopyHeaderForm(form, options);
    options.alignedOnly = switches.alignedOnly;
    options.gpsOnly = switches.gpsOnly;
    options.noC2 = switches.noC2;
    return true;
}

std::string ConversionDriver::FailureText(const ConversionFileNames& f, const PRinexConverter& converter)
{
    if (converter.Status() == kInvalidInput)
        return f.obsInput + "\n\n" + WhyNoReaderTakes(f.obsInput);
    // An empty name means that no output failed, as after a cancel; then there is no system error
    // to quote.
    if (converter.FailedOutput().empty())
        return f.obsInput;
    char text[4096];
    std::snprintf(text, sizeof text, messages::kWriteFailedText, converter.FailedOutput().c_str(),
                  std::strerror(converter.WriteError()));
    return f.obsInput + "\n\n" + text;
}

// Null stands for the results that Report shows as information. Report asks for a caption only in
// its default branch, after those three cases.
const char* ConversionDriver::FailureCaption(ConvertResult result)
{
    switch (result) {
    case kCannotCreateOutput:
        return messages::kCannotOpenOutput;
    case kInvalidInput:
        return messages::kInvalidInput;
    case kCancelled:
        return messages::kCancelled;
    case kDiskFull:
        return messages::kDiskFull;
    case kWriteFailed:
        return messages::kWriteFailed;
    case kConverted:
    case kNoGpsOrbits:
    case kNoGloOrbits:
        break;
    }
    return nullptr;
}

void ConversionDriver::Report(const ConversionFileNames& f, const PRinexConverter& converter,
                              const ConversionCounts& counts)
{
    const ConvertResult result = converter.Status();
    switch (result) {
    case kConverted:
        ui_.ShowInfo(BaseName(f.obsInput), ResultText(counts));
        break;
    case kNoGpsOrbits:
        ui_.ShowInfo(BaseName(f.obsInput), ResultText(counts) + "\n" + messages::kNoGpsOrbits);
        break;
    case kNoGloOrbits:
        ui_.ShowInfo(BaseName(f.obsInput), ResultText(counts) + "\n" + messages::kNoGloOrbits);
        break;
    default:
        ui_.ShowError(FailureCaption(result), FailureText(f, converter));
        break;
    }
}

bool ConversionDriver::Run(const std::vector<ConversionFileNames>& files, bool outputEditsHoldText,
                           const ConversionSwitches& switches)
{
    const std::string caption = ProgramCaption(id_);
    for (const ConversionFileNames& f : files) {
        // All three names have to be there even if only GPS is wanted, since the switches are not
        // looked at here. The check covers the whole list before the first file is read.
        const std::pair<const std::string*, ConversionUi::Focus> outputs[] = {
            {&f.obsOutput, ConversionUi::Focus::ObsOutput},
            {&f.gpsNavOutput, ConversionUi::Focus::EphOutput},
            {&f.gloNavOutput, ConversionUi::Focus::GloOutput},
        };
        for (const auto& [name, focus] : outputs)
            if (name->empty()) {
                ui_.ShowError(caption, messages::kOutputNameMissing);
                ui_.SetFocus(focus);
                return false;
            }
    }
    if (files.empty()) {
        // Output names without an input are a mistake to point out; with nothing entered at all
        // there is simply nothing to do, and the run counts as done.
        if (outputEditsHoldText) {
            ui_.ShowError(caption, messages::kInputNameMissing);
            ui_.SetFocus(ConversionUi::Focus::InputButton);
            return false;
        }
        return true;
    }

    std::vector<PKestrovaOptions> options(files.size());
    // The receivers the headers were read with convert their files too,
    // unless an earlier conversion writes over the file; so do the bytes
    // read for them.
    std::vector<std::unique_ptr<NReceiver>> receivers(files.size());
    std::vector<InputBytes> inputs(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        inputs[i] = ReadInput(files[i].obsInput);
        if (!Prepare(files[i], inputs[i], i, switches, options[i], receivers[i]))
            return false;
    }

    PRinexConverter converter(id_);
    for (size_t i = 0; i < files.size(); ++i) {
        // ConvertNamesChecked relies on this test having been made. It comes right before the
        // conversion because files written earlier in the run can change what a name refers to.
        if (HasNameConflict(files[i])) {
            ui_.ShowError(messages::kNameConflict, files[i].obsInput);
            continue;
        }
        std::unique_ptr<PProgressBarAbstract> progress = ui_.CreateProgress();
        ConversionCounts counts;
        // If file 0 writes a.04O and file 1 reads a.04O, the receiver and bytes from the first
        // round describe the old content. The bytes are read again, and the null receiver makes
        // the converter build a new one.
        if (WrittenBefore(files, i)) {
            receivers[i].reset();
            inputs[i] = ReadInput(files[i].obsInput);
        }
        {
            // The block ends the hold before the bytes are given up below.
            const InputHold hold(inputs[i], files[i].obsInput);
            converter.ConvertNamesChecked(options[i], files[i], counts, progress.get(), std::move(receivers[i]));
        }
        // Given up file by file, so a long list does not keep its inputs in memory until the end.
        inputs[i].reset();
        Report(files[i], converter, counts);
    }
    // True says that the run reached its end, not that each file was converted; failures were
    // shown by Report.
    return true;
}

}  // namespace kestrova
