#include "kestrova/convert/inputheader.h"

#include <cstdio>
#include <memory>

#include "classlib/io/dispatch/ncgetfile.h"

namespace kestrova {

namespace {

NSiteObs* PlainCopy(const NSiteObs& o)
{
    auto* c = new NSiteObs();
    c->name = o.name;
    c->number = o.number;
    c->antennaHeight = o.antennaHeight;
    c->start = o.start;
    c->end = o.end;
    c->position = o.position;
    c->antenna = o.antenna;
    return c;
}

std::string Height(double h)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", h);
    return Bounded(buf, field::kOffset);
}

}  // namespace

bool ReadInputHeader(PKestrovaOptions& options, const char* path)
{
    try {
        std::unique_ptr<NReceiver> receiver(GetReceiver(NString(path), 1, 1, 0));
        if (!receiver)
            return false;
        const NReceiverHeader header = receiver->GetHeader();
        options.antennaSerial = Bounded(header.antennaSerial.Chars(), field::kAntennaSerial);
        options.antennaType = Bounded(header.antennaType.Chars(), field::kAntennaType);

        NCPTList<NSiteObs> local;
        NCPTList<NSiteObs>& own = receiver->GetSiteObsList();
        for (int i = 0; i < own.Count(); ++i)
            local.Append(PlainCopy(*own.At(i)));

        double h = header.antennaHeight;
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
        for (int i = 0; i < local.Count(); ++i)
            options.siteObsList.Append(PlainCopy(*local.At(i)));
        return true;
    } catch (const OrbelleException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kestrova
