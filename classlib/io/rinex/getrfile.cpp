/*
 * Tells from the first header lines which RINEX type a source holds and builds the reader for it.
 * A name is wrapped as an NCFileSource, and the type functions look at the header through
 * PeekRinexHeader. The factories ask for the type code first and construct a reader when it fits.
 * An unfit header gives false, 0 or null, while a source that cannot be opened and a failure in
 * building are thrown.
 */
#include "classlib/io/rinex/getrfile.h"

#include <new>

namespace kestrova {
namespace {

// A view of an open NCFile as a RINEX file for the header reader.
class PeekFile : public NRinexDataFile {
public:
    explicit PeekFile(const NCFileSource& source) { SetSource(source); }
    // Open ends in a call of ReadHeader. Doing nothing here leaves the file at its first byte for
    // h.Read in PeekRinexHeader, and keeps the base's kNotRinex from being thrown.
    void ReadHeader() override {}
};

bool hasType(NCFile& file, char type)
{
    NRinexHeader h;
    try {
        // Both tests are needed: Read stores the type letter before it checks the system letter,
        // so a refused header can still hold 'O'.
        return PeekRinexHeader(file, &h) && h.fileType == type;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void factoryFailure(int line)
{
    throw NCException(0, "getrfile", line, nullptr, nullptr, nullptr);
}

}  // namespace

bool PeekRinexHeader(NCFile& file, NRinexHeader* header)
{
    // The header is read through a file of our own on the same name, so that
    // lines end the same way in every reader.
    NRinexHeader scratch;
    NRinexHeader& h = header ? *header : scratch;
    try {
        PeekFile f(file.Source());
        f.Open(file.Name(), NCFile::ModeOf(std::ios::in), NCFile::kDefaultProtection);
        if (f.AtEnd())
            return false;
        return h.Read(f);
    } catch (const NCException&) {
        return false;
    }
}

bool IsRinexObsFile(NCFile& file) { return hasType(file, 'O'); }
bool IsRinexNavFile(NCFile& file) { return hasType(file, 'N'); }
bool IsRinexGlonassNavFile(NCFile& file) { return hasType(file, 'G'); }

int GetRinexReceiverType(const NString& name) { return GetRinexReceiverType(NCFileSource(name)); }

int GetRinexOrbitType(const NString& name) { return GetRinexOrbitType(NCFileSource(name)); }

NRinexRcvr* GetRinexReceiver(const NString& name, int includeGPS, int includeGLONASS)
{
    return GetRinexReceiver(NCFileSource(name), includeGPS, includeGLONASS);
}

NOrbitLoader* GetRinexOrbitLoader(const NString& name) { return GetRinexOrbitLoader(NCFileSource(name)); }

int GetRinexReceiverType(const NCFileSource& source)
{
    // Opened outside any try, so a failure to open goes to the caller.
    NCFile file(source, NCFile::ModeOf(std::ios::in | std::ios::binary));
    return IsRinexObsFile(file) ? NRinexRcvr::kTypeCode : 0;
}

int GetRinexOrbitType(const NCFileSource& source)
{
    NCFile file(source, NCFile::ModeOf(std::ios::in | std::ios::binary));
    // One look at the header answers both kinds.
    NRinexHeader h;
    try {
        if (!PeekRinexHeader(file, &h))
            return 0;
    } catch (...) {
        return 0;
    }
    return h.fileType == 'N' ? NRinexOrbitLoader::kTypeCode
         : h.fileType == 'G' ? NRinexGlonassOrbitLoader::kTypeCode
                             : 0;
}

NRinexRcvr* GetRinexReceiver(const NCFileSource& source, int includeGPS, int includeGLONASS)
{
    if (GetRinexReceiverType(source) != NRinexRcvr::kTypeCode)
        return nullptr;
    try {
        auto* r = new (std::nothrow) NRinexRcvr(source, includeGPS, includeGLONASS);
        if (!r)
            factoryFailure(__LINE__);
        // The caller owns the reader.
        return r;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        factoryFailure(__LINE__);
    }
}

NOrbitLoader* GetRinexOrbitLoader(const NCFileSource& source)
{
    try {
        NOrbitLoader* loader = nullptr;
        switch (GetRinexOrbitType(source)) {
        case NRinexOrbitLoader::kTypeCode: loader = new (std::nothrow) NRinexOrbitLoader(source); break;
        case NRinexGlonassOrbitLoader::kTypeCode:
            loader = new (std::nothrow) NRinexGlonassOrbitLoader(source);
            break;
        default: return nullptr;
        }
        if (!loader)
            factoryFailure(__LINE__);
        return loader;
    } catch (const NCException&) {
        // A version 3 navigation file passes the type test; its loader then throws NXRinexVersion,
        // which must leave here with its own message.
        throw;
    } catch (...) {
        factoryFailure(__LINE__);
    }
}

}  // namespace kestrova
