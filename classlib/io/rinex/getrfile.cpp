#include "classlib/io/rinex/getrfile.h"

#include <new>

namespace kestrova {
namespace {

// A view of an open NCFile as a RINEX file for the header reader.
class PeekFile : public NRinexDataFile {
public:
    explicit PeekFile(const NCString& name) { name_ = name; }
    void ReadHeader() override {}
};

bool hasType(NCFile& file, char type)
{
    NRinexHeader h;
    try {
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
        PeekFile f(file.Name());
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

int GetRinexReceiverType(const NString& name)
{
    NCFile file(name, NCFile::ModeOf(std::ios::in | std::ios::binary));
    return IsRinexObsFile(file) ? NRinexRcvr::kTypeCode : 0;
}

int GetRinexOrbitType(const NString& name)
{
    NCFile file(name, NCFile::ModeOf(std::ios::in | std::ios::binary));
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

NRinexRcvr* GetRinexReceiver(const NString& name, int includeGPS, int includeGLONASS)
{
    if (GetRinexReceiverType(name) != NRinexRcvr::kTypeCode)
        return nullptr;
    try {
        auto* r = new (std::nothrow) NRinexRcvr(name, includeGPS, includeGLONASS);
        if (!r)
            factoryFailure(__LINE__);
        return r;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        factoryFailure(__LINE__);
    }
}

NOrbitLoader* GetRinexOrbitLoader(const NString& name)
{
    try {
        NOrbitLoader* loader = nullptr;
        switch (GetRinexOrbitType(name)) {
        case NRinexOrbitLoader::kTypeCode: loader = new (std::nothrow) NRinexOrbitLoader(name); break;
        case NRinexGlonassOrbitLoader::kTypeCode:
            loader = new (std::nothrow) NRinexGlonassOrbitLoader(name);
            break;
        default: return nullptr;
        }
        if (!loader)
            factoryFailure(__LINE__);
        return loader;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        factoryFailure(__LINE__);
    }
}

}  // namespace kestrova
