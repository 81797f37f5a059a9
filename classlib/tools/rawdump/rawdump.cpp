/*
 * Writes one text form for the data of any reader family, so that two dumps can be compared line
 * by line. Dump checks that the file opens, then lets pick choose a family separately for receiver
 * data, orbits and positions. For the sections asked for it creates that family's reader, walks it
 * from kReadFirst through kReadNext to its end, and hands each item to a Print function. Reader
 * calls run inside guarded, which turns an exception into an "error" line in the dump, so one
 * failing reader does not keep the next from being tried. Numbers go through fixed or sci, which
 * keep the text independent of the locale.
 */
#include "classlib/tools/rawdump/rawdump.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "classlib/base/ncexception.h"
#include "classlib/gnss/norbit.h"

namespace rawdump {

using namespace kestrova;

namespace {

// Fixed-point text in the "C" form whatever the locale (snprintf with %f
// obeys LC_NUMERIC, so the decimal point is set back to '.').
std::string fixed(double v, int decimals)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    for (char* p = b; *p; ++p)
        if (*p == ',')
            *p = '.';
    return b;
}

// Twelve decimals in exponent form, for coefficients too small for fixed: 1e-8 becomes
// 1.000000000000e-08. The decimal point is set back as in fixed.
std::string sci(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.12e", v);
    for (char* p = b; *p; ++p)
        if (*p == ',')
            *p = '.';
    return b;
}

std::string text(const NString& s) { return std::string("\"") + s.Chars() + "\""; }

// The name printed is that of the thrown class, not of NCException, because typeid on a reference
// to a polymorphic object gives its dynamic type. __cxa_demangle allocates its result with malloc,
// hence the free. When it fails it returns null, the raw type name is used instead, and free does
// nothing.
std::string describe(const NCException& e)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string s = std::string(status == 0 ? demangled : typeid(e).name()) + " code " +
                    std::to_string(e.Code());
    std::free(demangled);
    if (e.Message()[0])
        s += std::string(": ") + e.Message();
    return s;
}

// Runs one call of a reader; an exception is written as an "error" line and
// ends the section.
template <class Body>
bool guarded(std::ostream& out, const char* what, Body&& body)
{
    // The result tells the caller whether body ran to its end. Lines that body wrote before it
    // threw stay in the dump, and the error line follows them.
    try {
        body();
        return true;
    } catch (const NCException& e) {
        out << "error " << what << ' ' << describe(e) << '\n';
    } catch (const std::exception& e) {
        out << "error " << what << ' ' << e.what() << '\n';
    } catch (...) {
        out << "error " << what << " unknown exception\n";
    }
    return false;
}

// The member pointer test selects which of a family's three type tests is asked, so one loop
// serves receivers, orbits and positions. A family without that test is passed over. One whose
// test throws leaves an error line under its name and counts as not answering. The first nonzero
// code ends the search, so the order of the table decides between two families that both accept a
// file.
const Family* pick(std::span<const Family> families, int (*Family::*test)(const NString&),
                   const NString& name, int& code, std::ostream& out)
{
    for (const Family& f : families) {
        if (!(f.*test))
            continue;
        int c = 0;
        if (!guarded(out, f.name, [&] { c = (f.*test)(name); }))
            continue;
        if (c != 0) {
            code = c;
            return &f;
        }
    }
    // A null family goes together with code 0, which the types line prints for a kind that no
    // family recognised.
    code = 0;
    return nullptr;
}

}  // namespace

std::string SatName(int satellite)
{
    // GLONASS slots are stored with an offset of 37: satellite 42 gives 42 - 37 = 5, printed as
    // R05.
    char b[16];
    if (NSatMeas::IsGps(satellite))
        std::snprintf(b, sizeof b, "G%02d", satellite);
    else if (NSatMeas::IsGlonass(satellite))
        std::snprintf(b, sizeof b, "R%02d", satellite - 37);
    else
        std::snprintf(b, sizeof b, "X%d", satellite);
    return b;
}

void PrintTime(std::ostream& out, const ::NGPSTime& t)
{
    out << t.Week() << ' ' << fixed(t.Seconds(), 3);
}

void PrintEpoch(std::ostream& out, const NReceiverEpoch& epoch)
{
    for (int i = 0; i < epoch.Count(); ++i) {
        NSatMeas m;
        epoch.GetSatMeasAt(i, m);
        // A value whose flag bit is not set prints as "-", whatever the field holds. Each label
        // therefore keeps its place in the line, and an absent value cannot be mistaken for a
        // measured zero.
        auto value = [&](int flag, double v, int decimals) {
            return (m.flags & flag) ? fixed(v, decimals) : std::string("-");
        };
        char flags[16];
        // At least three hexadecimal digits, padded with zeros: flags of 0x55 print as 055.
        std::snprintf(flags, sizeof flags, "%03x", static_cast<unsigned>(m.flags));
        out << "obs ";
        PrintTime(out, epoch.time);
        out << ' ' << SatName(m.satellite) << " C1 " << value(NSatMeas::kC1, m.C1, 4) << " P2 "
            << value(NSatMeas::kL2Code, m.L2Code, 4) << " L1 " << value(NSatMeas::kL1, m.L1, 4)
            << " L2 " << value(NSatMeas::kL2, m.L2, 4) << " D1 " << value(NSatMeas::kD1, m.D1, 4)
            << " D2 " << value(NSatMeas::kD2, m.D2, 4) << " flags " << flags << '\n';
    }
}

void PrintHeader(std::ostream& out, const NReceiverHeader& h)
{
    out << "header size " << h.size << " first ";
    PrintTime(out, h.firstEpoch);
    out << " last ";
    PrintTime(out, h.lastEpoch);
    out << " model " << text(h.receiverModel) << " serial " << text(h.receiverSerial)
        << " type " << text(h.receiverComponent) << " version " << text(h.receiverVersion)
        << " antenna " << text(h.antennaType) << ' ' << text(h.antennaSerial) << " height "
        << fixed(h.antennaHeight, 4) << " texts " << text(h.text1) << ' ' << text(h.text2)
        << " values " << h.valueA << ' ' << h.valueB << ' ' << fixed(h.valueC, 4)
        << " occupations " << h.occupations << '\n';
}

void PrintSite(std::ostream& out, const NSiteObs& s)
{
    NCVector p = s.position.GetPosition(CART);
    out << "site " << text(s.name) << ' ' << text(s.number) << " height "
        << fixed(s.antennaHeight, 4) << " from ";
    PrintTime(out, s.start);
    out << " to ";
    PrintTime(out, s.end);
    out << " xyz " << fixed(p[0], 3) << ' ' << fixed(p[1], 3) << ' ' << fixed(p[2], 3)
        << " antenna " << text(s.antenna.name) << " radius " << fixed(s.antenna.radius, 4)
        << " offset " << fixed(s.antenna.verticalOffset, 4) << '\n';
}

void PrintOrbit(std::ostream& out, NOrbit& o)
{
    double pos[4] = {}, vel[4] = {};
    // The position is computed for the orbit's own reference time, which needs no outside epoch.
    // It comes before any output, so if it throws, no half-written line precedes the error line.
    // The velocity is computed with it but not printed.
    o.ComputePosVel(o.referenceTime, pos, vel);
    // The concrete orbit type decides the form of the line. An orbit that is neither broadcast
    // type, such as one from an SP3 file, gets the short "orbit" form. All three forms end with
    // the same xyz part.
    if (auto* g = dynamic_cast<NGPSOrbit*>(&o)) {
        const NGPSEphemeris& e = g->Ephemeris();
        out << "gps " << SatName(o.satellite) << " IODE " << e.IODE << " IODC " << e.IODC
            << " toe ";
        PrintTime(out, o.referenceTime);
        out << " toc ";
        PrintTime(out, o.clockTime);
        out << " valid ";
        PrintTime(out, o.validity.begin);
        out << " to ";
        PrintTime(out, o.validity.end);
        out << " af " << sci(o.a0) << ' ' << sci(o.a1) << ' ' << sci(o.a2) << " TGD "
            << sci(e.TGD) << " fit " << e.fitInterval;
    } else if (auto* r = dynamic_cast<NGLOOrbit*>(&o)) {
        const NGLOEphemeris& e = r->Ephemeris();
        // The casts make channel and health print as numbers even if they are stored in a
        // character type.
        out << "glo " << SatName(o.satellite) << " channel " << int(e.channel) << " health "
            << int(e.health) << " tb ";
        PrintTime(out, o.referenceTime);
        out << " valid ";
        PrintTime(out, o.validity.begin);
        out << " to ";
        PrintTime(out, o.validity.end);
        // tau is printed with the opposite sign of a0, while a1 goes out unchanged as gamma: an a0
        // of 2e-5 gives tau -2.000000000000e-05.
        out << " tau " << sci(-o.a0) << " gamma " << sci(o.a1) << " age " << e.age << " tk "
            << e.frameTime;
    } else {
        out << "orbit " << SatName(o.satellite) << " ref ";
        PrintTime(out, o.referenceTime);
    }
    out << " xyz " << fixed(pos[0], 3) << ' ' << fixed(pos[1], 3) << ' ' << fixed(pos[2], 3)
        << '\n';
}

void PrintModels(std::ostream& out, NOrbitLoader& loader)
{
    NGPSIonoModel iono;
    // Each model is asked for on its own, and one that the loader does not have leaves no line. A
    // file without models therefore adds nothing to the dump.
    if (loader.GetIonoModel(&iono)) {
        out << "iono alpha";
        for (double a : iono.alpha)
            out << ' ' << sci(a);
        out << " beta";
        for (double b : iono.beta)
            out << ' ' << sci(b);
        out << '\n';
    }
    NGPSUTCModel utc;
    if (loader.GetGPSUTCModel(&utc)) {
        out << "gpsutc ref ";
        PrintTime(out, utc.referenceTime);
        out << " leap " << utc.leapSeconds << " A0 " << sci(utc.A0) << " A1 " << sci(utc.A1)
            << '\n';
    }
    NGLOUTCModel glo;
    if (loader.GetGLOUTCModel(&glo)) {
        out << "gloutc ref ";
        PrintTime(out, glo.referenceTime);
        out << " tauC " << sci(glo.tauC) << " leap " << glo.leapSeconds << '\n';
    }
}

void PrintPosition(std::ostream& out, const NEpochPosition& fix)
{
    NCVector p = fix.position.GetPosition(CART);
    out << "position ";
    PrintTime(out, fix.time);
    out << " xyz " << fixed(p[0], 3) << ' ' << fixed(p[1], 3) << ' ' << fixed(p[2], 3) << '\n';
}

int Dump(std::ostream& out, std::ostream& err, const std::string& file, unsigned sections,
         std::span<const Family> families)
{
    // Opening the file here separates an unreadable file from one that no family recognises. The
    // first returns 2 with nothing written to out; the second returns 0 with type codes of 0.
    if (std::FILE* f = std::fopen(file.c_str(), "rb"))
        std::fclose(f);
    else {
        err << "rawdump: cannot open \"" << file << "\" for reading; check the name and "
            << "the permissions\n";
        return 2;
    }
    const NString name(file.c_str());
    int rcode = 0, ocode = 0, pcode = 0;
    // All three tests run whatever sections were asked for. An error line from a test can
    // therefore appear in a dump limited to other sections, ahead of its lines.
    const Family* rf = pick(families, &Family::receiverType, name, rcode, out);
    const Family* of = pick(families, &Family::orbitType, name, ocode, out);
    const Family* pf = pick(families, &Family::posType, name, pcode, out);
    if (sections & kTypes)
        out << "types receiver " << rcode << " orbit " << ocode << " position " << pcode << '\n';

    if (rf && rf->receiver && (sections & (kHeader | kEpochs | kSites))) {
        std::unique_ptr<NReceiver> rcv;
        // If the factory throws or returns null, rcv stays empty and the receiver sections are
        // skipped, while orbits and positions are still tried.
        guarded(out, "receiver", [&] { rcv.reset(rf->receiver(name)); });
        if (rcv) {
            if (sections & kHeader)
                PrintHeader(out, rcv->GetHeader());
            if (sections & kEpochs)
                guarded(out, "epochs", [&] {
                    NReceiverEpoch epoch;
                    // The first call starts at the beginning of the data and later ones advance.
                    // The same epoch object is passed each time, so the reader has to replace its
                    // content.
                    for (int mode = kReadFirst; rcv->ReadEpoch(mode, epoch); mode = kReadNext)
                        PrintEpoch(out, epoch);
                });
            if (sections & kSites)
                guarded(out, "sites", [&] {
                    NCPTList<NSiteObs>& sites = rcv->GetSiteObsList();
                    for (int i = 0; i < sites.Count(); ++i)
                        PrintSite(out, *sites.At(i));
                });
        }
    }
    if (of && of->orbitLoader && (sections & (kModels | kOrbits))) {
        std::unique_ptr<NOrbitLoader> loader;
        guarded(out, "orbit loader", [&] { loader.reset(of->orbitLoader(name)); });
        if (loader) {
            if (sections & kModels)
                guarded(out, "models", [&] { PrintModels(out, *loader); });
            if (sections & kOrbits)
                guarded(out, "orbits", [&] {
                    for (int mode = kReadFirst;; mode = kReadNext) {
                        // Each orbit belongs to this loop and is freed before the next is read. A
                        // null pointer marks the end.
                        std::unique_ptr<NOrbit> o(loader->GetOrbit(mode));
                        if (!o)
                            break;
                        PrintOrbit(out, *o);
                    }
                    // Orbits the reader could not give are said, not lost.
                    const std::string leftOut = of->orbitsLeftOut ? of->orbitsLeftOut(*loader) : "";
                    // The note goes to err, so the canonical text holds orbit lines only. It is
                    // not reached when reading the orbits throws, and it leaves the status at 0.
                    if (!leftOut.empty())
                        err << file << ": " << leftOut << '\n';
                });
        }
    }
    if (pf && pf->posReader && (sections & kPositions)) {
        std::unique_ptr<NPosReader> reader;
        guarded(out, "position reader", [&] { reader.reset(pf->posReader(name)); });
        if (reader)
            guarded(out, "positions", [&] {
                NEpochPosition fix;
                for (int mode = kReadFirst; reader->Read(mode, fix); mode = kReadNext)
                    PrintPosition(out, fix);
            });
    }
    // Reader failures do not change the status: they stand in the dump as error lines.
    return 0;
}

}  // namespace rawdump
