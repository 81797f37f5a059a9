/*
 * Turns small structs with usable defaults into the bytes that the reader tests feed in. Writer
 * places single fields at byte offsets. The record builders use it for the 128-byte ephemeris
 * body, for 129-byte GPS and GLONASS records and for epochs, and the two write functions put
 * finished data on disk. Only the ephemeris body has a selectable byte order; the other fields
 * written through Writer are little-endian. An epoch does not store how many observations a
 * satellite has, so AppendEpoch must be given the same k as the RawHeader before it.
 */
#pragma once
// Builders of Ashtech records and session files for the tests, written field
// by field from the record layouts.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/base/bytefield.h"
#include "classlib/io/ashtech/ashtrec.h"

namespace kestrova::ashtechtest {

using Bytes = std::vector<unsigned char>;

// Keeps a reference to the buffer, so the buffer must outlive the writer. Put asks for data()
// again on each call, which is why growth between two calls does no harm.
class Writer {
public:
    Writer(Bytes& b, size_t at, bool big) : b_(b), at_(at), big_(big) {}
    // The width in the record is sizeof(T), so callers spell T out instead of letting the argument
    // decide. With at_ = 1, Put<int32_t>(2, v) fills bytes 3 to 6.
    template <class T>
    void Put(int offset, T v)
    {
        // Grows the buffer but never shrinks it, and new bytes are zero. Fields can therefore be
        // put in any order, and gaps between them read as zero.
        if (b_.size() < at_ + offset + sizeof(T))
            b_.resize(at_ + offset + sizeof(T));
        if (big_)
            bytefield::PutBE(b_.data() + at_ + offset, v);
        else
            bytefield::PutLE(b_.data() + at_ + offset, v);
    }

private:
    Bytes& b_;
    size_t at_;
    bool big_;
};

// A plausible healthy ephemeris of the given week (as stored) and toe.
inline AshtechEphemerisRecord Ephemeris(int week = 907, int toe = 324000)
{
    // af2 and health are not set here and keep the record's own defaults.
    AshtechEphemerisRecord r;
    r.week = week;
    // The record time lies an hour before toe: 324000 gives 320400. A toe below 3600 makes it
    // negative, so a test with such a toe sets timeOfWeek itself.
    r.timeOfWeek = toe - 3600;
    r.tgd = 4.6566e-9f;
    // The low byte, 0x45, has to equal iode below; the orbit conversion rejects a record in which
    // they differ.
    r.iodc = 0x145;
    r.clockTime = toe;
    r.af0 = 1.2e-5f;
    r.af1 = 2.2e-12f;
    r.iode = 0x45;
    r.deltaN = 1.4e-9f;
    r.m0 = 0.25;
    r.e = 0.0045;
    r.sqrtA = 5153.7;
    r.toe = toe;
    r.cic = 1e-7f;
    r.crc = 250.5f;
    r.cis = -2e-8f;
    r.crs = 40.25f;
    r.cuc = 2e-6f;
    r.cus = 8e-6f;
    r.omega0 = -0.6;
    r.omega = 0.3;
    r.i0 = 0.3;
    r.omegaDot = -2.6e-9f;
    r.idot = 1e-10f;
    return r;
}

// The 128-byte body in either byte order.
inline void PutEphemerisBody(Bytes& b, size_t at, const AshtechEphemerisRecord& r, bool big)
{
    Writer w(b, at, big);
    // The record holds the week as 16 bits, exactly as given; no 1024-week period is added or
    // removed here.
    w.Put<int16_t>(0, static_cast<int16_t>(r.week));
    w.Put<int32_t>(2, r.timeOfWeek);
    w.Put<float>(6, r.tgd);
    w.Put<int32_t>(10, r.iodc);
    w.Put<int32_t>(14, r.clockTime);
    // The clock terms go in with the highest order first: af2 at 18, af1 at 22, af0 at 26.
    w.Put<float>(18, r.af2);
    w.Put<float>(22, r.af1);
    w.Put<float>(26, r.af0);
    w.Put<int32_t>(30, r.iode);
    w.Put<float>(34, r.deltaN);
    w.Put<double>(38, r.m0);
    w.Put<double>(46, r.e);
    w.Put<double>(54, r.sqrtA);
    w.Put<int32_t>(62, r.toe);
    w.Put<float>(66, r.cic);
    w.Put<float>(70, r.crc);
    w.Put<float>(74, r.cis);
    w.Put<float>(78, r.crs);
    w.Put<float>(82, r.cuc);
    w.Put<float>(86, r.cus);
    w.Put<double>(90, r.omega0);
    w.Put<double>(98, r.omega);
    w.Put<double>(106, r.i0);
    w.Put<float>(114, r.omegaDot);
    w.Put<float>(118, r.idot);
    w.Put<int16_t>(122, 0);
    w.Put<int16_t>(124, r.health);
    // Ends at 126 + 2 = 128, so this zero also gives the body its full length when the buffer
    // started empty.
    w.Put<int16_t>(126, 0);
}

// A GPS record of an E-file: PRN, then the little-endian body.
inline Bytes GpsRecord(int prn, const AshtechEphemerisRecord& r)
{
    // One PRN byte and the 128-byte body make 129.
    Bytes b(129, 0);
    b[0] = static_cast<unsigned char>(prn);
    PutEphemerisBody(b, 1, r, false);
    return b;
}

// Input of GlonassRecord. With the defaults, referenceTime lies 600 after seconds.
struct Glonass {
    int slot = 36;
    int week = 1547;
    int seconds = 345000;
    int day = 100;
    double referenceTime = 345600;
    float tau = 2.5e-5f;
    float gamma = 1e-12f;
    double offset = 10785;
    double pos[3] = {1.2e7, -1.5e7, 1.6e7};
    double vel[3] = {1500.0, 2000.0, -1000.0};
    double acc[3] = {1e-6, 2e-6, -3e-6};
    int channel = -3;
    int health = 0;
};

// Has the same 129 bytes as a GPS record. Bytes that no field covers, such as 11 to 14 and 111 to
// 118, stay zero.
inline Bytes GlonassRecord(const Glonass& g)
{
    Bytes b(129, 0);
    Writer w(b, 0, false);
    b[0] = static_cast<unsigned char>(g.slot);
    w.Put<int16_t>(1, static_cast<int16_t>(g.week));
    w.Put<int32_t>(3, g.seconds);
    w.Put<int32_t>(7, g.day);
    w.Put<double>(15, g.referenceTime);
    w.Put<float>(23, g.tau);
    w.Put<float>(27, g.gamma);
    w.Put<double>(31, g.offset);
    // Three vectors of three doubles follow one another: pos from 39, vel from 63, acc from 87,
    // ending at byte 110.
    for (int i = 0; i < 3; ++i) {
        w.Put<double>(39 + 8 * i, g.pos[i]);
        w.Put<double>(63 + 8 * i, g.vel[i]);
        w.Put<double>(87 + 8 * i, g.acc[i]);
    }
    // Stored as one signed byte: channel -3 becomes 0xFD.
    b[119] = static_cast<unsigned char>(g.channel);
    w.Put<int16_t>(121, static_cast<int16_t>(g.health));
    return b;
}

struct Obs {
    double transit = 0.07;
    int warning = 0;
    int quality = 24;
    int32_t doppler = -12345678;
    double phase = 1234.5;
};

// Holds three observations, so a k above 3 in AppendEpoch would read past the array.
struct Sat {
    int number = 5;
    int elevation = 30;
    Obs obs[3];
};

struct Epoch {
    std::string site = "AAAA";
    double time = 318060;
    double pos[3] = {3358766.95, 1294880.08, 5247585.13};
    std::vector<Sat> sats;
    int count = -1;  // the count byte, when it is to lie
};

// At most ten label bytes are copied; a shorter label leaves zeros behind it. A label such as
// "Version:X" makes a header that the decoder must refuse.
inline Bytes RawHeader(int k, const char* label = "Version:")
{
    Bytes b(90, 0);
    for (int i = 0; label[i] && i < 10; ++i)
        b[static_cast<size_t>(i)] = static_cast<unsigned char>(label[i]);
    b[10] = 3;
    const char* fw = "Z-XII3";
    // The text is shorter than its ten-byte field, so the zeros left behind it end it.
    for (int i = 0; fw[i]; ++i)
        b[static_cast<size_t>(11 + i)] = static_cast<unsigned char>(fw[i]);
    b[47] = static_cast<unsigned char>(k);
    return b;
}

// Appends 67 bytes for the epoch and 4 + 31 * k for a satellite. With k = 3 a satellite takes 97
// bytes, so an epoch with one satellite has 164.
inline void AppendEpoch(Bytes& b, int k, const Epoch& e)
{
    // Taken before the buffer grows, as the offsets below count from the start of this epoch.
    const size_t at = b.size();
    b.resize(at + 67, 0);
    for (size_t i = 0; i < 4 && i < e.site.size(); ++i)
        b[at + i] = static_cast<unsigned char>(e.site[i]);
    Writer w(b, at, false);
    w.Put<double>(4, e.time);
    for (int i = 0; i < 3; ++i)
        w.Put<double>(12 + 8 * i, e.pos[i]);
    // A count of 0 or more replaces the true number, so a test can announce more or fewer
    // satellites than follow.
    b[at + 66] = static_cast<unsigned char>(e.count >= 0 ? e.count : static_cast<int>(e.sats.size()));
    for (const Sat& s : e.sats) {
        b.push_back(static_cast<unsigned char>(s.number));
        b.push_back(static_cast<unsigned char>(s.elevation));
        b.push_back(0);
        b.push_back(0);
        for (int j = 0; j < k; ++j) {
            // Offsets within an observation restart at 0, hence a new Writer at the current end
            // for each one.
            const size_t o = b.size();
            b.resize(o + 31, 0);
            Writer ow(b, o, false);
            ow.Put<double>(0, s.obs[j].transit);
            b[o + 15] = static_cast<unsigned char>(s.obs[j].warning);
            b[o + 16] = static_cast<unsigned char>(s.obs[j].quality);
            ow.Put<int32_t>(19, s.obs[j].doppler);
            ow.Put<double>(23, s.obs[j].phase);
        }
    }
}

inline void WriteFile(const std::filesystem::path& p, const Bytes& b)
{
    // Binary mode keeps 0x0A bytes unchanged where text mode would translate line ends. The stream
    // closes on return, so a reader can open the file straight afterwards.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void WriteText(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

}  // namespace kestrova::ashtechtest
