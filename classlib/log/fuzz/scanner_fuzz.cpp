// The receiver-output scanner on any bytes, with the decoders run on the
// messages it frames: messages lie inside the input, one after another, and a
// decoder ends with one of its states whatever message it is given. Each of
// the first kDecoded messages goes to the next decoder in turn (from one the
// first byte picks), so that every decoder meets every kind of message over
// the runs while one run stays short: a real log cut to the fuzzer's longest
// input holds a hundred messages or more, and decoding them all took ~8 ms.

#include <istream>
#include <memory>
#include <new>
#include <streambuf>
#include <vector>

#include "classlib/base/orbexception.h"
#include "classlib/log/nout.h"
#include "classlib/log/obsnav/nlogionutc.h"
#include "classlib/log/obsnav/nlogkvobs.h"
#include "classlib/log/obsnav/nlogoem3eph.h"
#include "classlib/log/obsnav/nlogoem4eph.h"
#include "classlib/log/obsnav/nlogrange.h"
#include "classlib/log/obsnav/nlogras.h"
#include "classlib/log/obsnav/nlogrge.h"
#include "classlib/log/obsnav/nlogzmes.h"
#include "classlib/log/posstat/nloglogger.h"
#include "classlib/log/posstat/nlogoem4pos.h"
#include "classlib/log/posstat/nlogpos.h"
#include "classlib/log/posstat/nlogrtk.h"
#include "classlib/log/posstat/nlogtime.h"
#include "classlib/log/posstat/nlogversion.h"
#include "classlib/log/posstat/nlogzeiss.h"
#include "classlib/log/posstat/nlogzeph.h"
#include "testsupport/fuzzinput.h"

namespace {

struct Decoders {
    nLogION ion;
    nLogUTC utc;
    NLogIONUTC ionutc;
    nLogKVOBS kvobs;
    nLogREP rep;
    nLogGEP gep;
    NLogRAWEPHEM rawephem;
    NLogGPSEPHEM gpsephem;
    nLogGLORAWEPHEM glorawephem;
    nLogGLOEPHEMERIS gloephemeris;
    nLogGLOCLOCK gloclock;
    NLogRANGE range;
    NLogRANGECMP rangecmp;
    nLogRAS ras;
    nLogRGE rge;
    nLogZMES zmes;
    NLogFILEHDR filehdr;
    NLogSITEDEF sitedef;
    NLogGROUPDEF groupdef;
    NLogBESTPOS bestpos;
    NLogMATCHEDPOS matchedpos;
    NLogRTKPOS rtkpos;
    NLogAVEPOS avepos;
    nLogPOS pos;
    nLogMKP mkp;
    NLogPXY pxy;
    nLogPRTK prtk;
    nLogRTK rtk;
    NLogTIME time;
    NLogVERSION version;
    nLogZPOS zpos;
    NLogZCFG zcfg;
    NLogZSTN zstn;
    nLogZEPH zeph;

    std::vector<nData*> All() {
        return {&ion, &utc, &ionutc, &kvobs, &rep, &gep, &rawephem, &gpsephem, &glorawephem, &gloephemeris,
                &gloclock, &range, &rangecmp, &ras, &rge, &zmes, &filehdr, &sitedef, &groupdef, &bestpos, &matchedpos,
                &rtkpos, &avepos, &pos, &mkp, &pxy, &prtk, &rtk, &time, &version, &zpos, &zcfg, &zstn, &zeph};
    }
};

constexpr size_t kDecoded = 32;

// The input as a seekable stream, read where it lies: a string stream would
// copy it for every run.
class InputBuffer : public std::streambuf {
public:
    InputBuffer(const uint8_t* data, size_t size)
    {
        // Only read: the get area is never written through.
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        const off_type size = egptr() - eback();
        const off_type from = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : size;
        const off_type to = from + off;
        if (!(which & std::ios_base::in) || to < 0 || to > size)
            return pos_type(off_type(-1));
        setg(eback(), eback() + to, egptr());
        return pos_type(to);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

bool KnownStatus(int status) {
    switch (status) {
    case N_NOT_DECODED:
    case N_DECODED:
    case N_BOUND_EXCEEDED:
    case N_INVALID_FIELD:
    case N_NOT_ENOUGH_FIELDS:
    case N_ERROR_CAUGHT: return true;
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputBuffer buffer(data, size);
    std::istream file(&buffer);
    NOut out;
    // Decoders live across messages, as in a reader, so one message's
    // leftovers meet the next. They are made afresh for each input in one
    // place: a new allocation of their 330 kB would cost fresh pages each run.
    alignas(Decoders) static unsigned char place[sizeof(Decoders)];
    const std::unique_ptr<Decoders, void (*)(Decoders*)> decoders(new (place) Decoders,
                                                                 [](Decoders* d) { d->~Decoders(); });
    const std::vector<nData*> all = decoders->All();
    size_t next = size > 0 ? data[0] % all.size() : 0;
    int64_t previousEnd = 0;
    for (size_t messages = 0; out.ReadNext(file) == 1; ++messages) {
        FUZZ_CHECK(messages <= size);
        const int64_t offset = out.GetMessageOffset();
        const int length = out.GetMessageLength();
        FUZZ_CHECK(length >= 1 && length <= NOutUnknown::kMaxMessage);
        FUZZ_CHECK(offset >= previousEnd && offset + length <= static_cast<int64_t>(size));
        previousEnd = offset + length;
        if (messages >= kDecoded)
            continue;
        nData* decoder = all[next];
        next = (next + 1) % all.size();
        nDataMsg msg;
        try {
            decoder->Decode(msg, out.GetMessage());
        } catch (const OrbelleException&) {
            continue;
        }
        FUZZ_CHECK(KnownStatus(decoder->GetStatus()));
    }
    return 0;
}
