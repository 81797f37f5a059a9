/*
 * Opens the input with the reader that takes it and fills the options with antenna, marker, height
 * and occupations. The occupations gather in a local list first, where a job file's longer list
 * may replace the file's own; what that list finally holds decides marker and height. The reader
 * is handed on through `keep` last, after every step that could fail.
 */
#include "kestrova/convert/inputheader.h"

#include <cstdio>
#include <ios>
#include <memory>
#include <string>

#include "classlib/base/ncexception.h"
#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/io/pellion/getpellionfile.h"
#include "classlib/io/rinex/getrfile.h"
#include "kestrova/convert/joboccupations.h"
#include "kestrova/convert/messages.h"
#include "kestrova/convert/whyunreadable.h"

namespace kestrova {

namespace {

// Three decimals, so 1.5 reads "1.500", then cut to the width of the offset field.
std::string Height(double h)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", h);
    return Bounded(buf, field::kOffset);
}

// A Pellion data file's job file may list more occupations than the file's
// own site record; then the job's take their place. False (with the reason
// in `why`) when a job file lies there but could not be read.
bool TakeJobOccupations(NReceiver& receiver, const char* path, NCPTList<NSiteObs>& local, std::string* why)
{
    // The reader's kind first: the type tests ask every reader family again.
    if (!dynamic_cast<NPellionReceiver*>(&receiver))
        return true;
    const int type = GetReceiverType(NString(path));
    if (type != 47 && type != 48)
        return true;
    NCPTList<NSiteObs> listed;
    switch (ReadJobOccupations(path, listed, why)) {
    case JobRead::kFailed:
        return false;
    case JobRead::kNone:
        return true;
    case JobRead::kListed:
        break;
    }
    // A single listed occupation leaves `local` as the file gave it; two or more replace it whole.
    if (listed.Count() <= 1)
        return true;
    local.Clear();
    for (int i = 0; i < listed.Count(); ++i)
        local.Append(PlainCopy(*listed.At(i)));
    return true;
}

}  // namespace

bool ReadInputHeader(PKestrovaOptions& options, const char* path, std::string* why,
                     std::unique_ptr<NReceiver>* keep)
{
    // Cleared first, so that an empty `why` at the end means nothing gave a reason.
    if (why)
        why->clear();
    try {
        std::unique_ptr<NReceiver> receiver(GetReceiver(NString(path), 1, 1, 0));
        if (!receiver) {
            if (why)
                *why = WhyNoReaderTakes(path);
            return false;
        }
        const NReceiverHeader header = receiver->GetHeader();
        options.antennaSerial = Bounded(header.antennaSerial.Chars(), field::kAntennaSerial);
        options.antennaType = Bounded(header.antennaType.Chars(), field::kAntennaType);

        NCPTList<NSiteObs> local;
        NCPTList<NSiteObs>& own = receiver->GetSiteObsList();
        // Copies, because the receiver dies on return unless `keep` takes it, while the caller's
        // options live on.
        for (int i = 0; i < own.Count(); ++i)
            local.Append(PlainCopy(*own.At(i)));
        // An unreadable job file fails the whole input; the antenna texts set above stay in the
        // options.
        if (!TakeJobOccupations(*receiver, path, local, why))
            return false;

        double h = header.antennaHeight;
        // With no occupation or several, the marker texts stay as the caller had them and the
        // height is the header's.
        if (local.Count() == 1) {
            const NSiteObs& o = *local.At(0);
            options.markerName = Bounded(o.name.Chars(), field::kMarkerName);
            options.markerNumber = Bounded(o.number.Chars(), field::kMarkerNumber);
            h = o.UsesAntennaModel() ? NAntennaModel(o.antenna).SlantToVertical(o.antennaHeight)
                                     : o.antennaHeight;
        }
        options.antennaHeight = Height(h);
        options.eastOffset = "0.000";
        options.northOffset = "0.000";
        // Appended, not replaced: occupations already in the options stay in front.
        for (int i = 0; i < local.Count(); ++i)
            options.siteObsList.Append(PlainCopy(*local.At(i)));
        if (keep)
            *keep = std::move(receiver);
        return true;
    } catch (const NCException& e) {
        if (why)
            *why = e.Message();
    } catch (const OrbelleException&) {
    } catch (const std::exception&) {
    }
    // Reached after an exception only. Where it brought no message, the reason is worked out from
    // the file itself.
    if (why && why->empty())
        *why = WhyNoReaderTakes(path);
    return false;
}

}  // namespace kestrova
