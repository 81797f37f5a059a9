#include "classlib/io/dispatch/ncgetfile.h"

#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/corvaleq/ncorvaleqfile.h"
#include "classlib/io/dispatch/families.h"
#include "classlib/io/doltrak/getdtkfile.h"
#include "classlib/io/native/nkvfile.h"
#include "classlib/io/quintabe/nquintabefile.h"
#include "classlib/io/sp3/getsp3file.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/io/vavuzod/ndatafile.h"
#include "classlib/io/vavuzod/nvavpos.h"

namespace kestrova {

namespace {

// A family's file-format error on a file it recognised becomes the dispatch's
// own error; everything else (NXFile, reader errors) passes unchanged.
template <class Build>
auto Guarded(int code, Build build) -> decltype(build())
{
    try {
        return build();
    } catch (const NXCMCFile&) {
        throw NXGetFile(code);
    } catch (const NXDoltrakFile&) {
        throw NXGetFile(code);
    } catch (const NXVavUzodDataFile&) {
        throw NXGetFile(code);
    } catch (const NXKelvaneDataFile&) {
        throw NXGetFile(code);
    } catch (const NXUFOFile&) {
        throw NXGetFile(code);
    } catch (const NXCorvaleQFile&) {
        throw NXGetFile(code);
    } catch (const NXQuintabeFile&) {
        throw NXGetFile(code);
    }
}

}  // namespace

int GetReceiverType(const NString& name)
{
    for (const ReaderFamily& f : ReaderFamilies())
        if (int t = f.receiverType ? f.receiverType(name) : 0)
            return t;
    return 0;
}

NReceiver* GetReceiver(const NString& name, int gpsOption, int gloOption, int cmcWeek)
{
    return Guarded(NXGetFile::kReceiver, [&]() -> NReceiver* {
        for (const ReaderFamily& f : ReaderFamilies()) {
            const int type = f.receiverType ? f.receiverType(name) : 0;
            if (!type)
                continue;
            if (f.receiverOfType)
                return f.receiverOfType(name, type, gpsOption, gloOption);
            return f.receiverWithOptions ? f.receiverWithOptions(name, gpsOption, gloOption, cmcWeek)
                                         : f.receiver(name);
        }
        return nullptr;
    });
}

int GetOrbitType(const NString& name)
{
    for (const ReaderFamily& f : ReaderFamilies())
        if (int t = f.orbitType ? f.orbitType(name) : 0)
            return t;
    return 0;
}

NOrbitLoader* GetOrbitLoader(const NString& name)
{
    OrbitSourceKind kind;
    return GetOrbitLoader(name, kind);
}

NOrbitLoader* GetOrbitLoader(const NString& name, OrbitSourceKind& kind)
{
    const std::span<const ReaderFamily> families = ReaderFamilies();
    const auto make = [&]() -> NOrbitLoader* {
        const ReaderFamily& f = families[static_cast<size_t>(kind.family)];
        return f.orbitLoaderOfType ? f.orbitLoaderOfType(name, kind.type) : f.orbitLoader(name);
    };
    try {
        return Guarded(NXGetFile::kOrbitSource, [&]() -> NOrbitLoader* {
            if (kind.family >= 0)
                return make();
            for (size_t i = 0; i < families.size(); ++i) {
                const int type = families[i].orbitType ? families[i].orbitType(name) : 0;
                if (type) {
                    kind = {static_cast<int>(i), type};
                    return make();
                }
            }
            return nullptr;
        });
    } catch (const NXGetSP3File& e) {
        throw NXGetSP3File(e);
    }
}

NPosReader* GetPosReader(const NString& name)
{
    try {
        for (const ReaderFamily& f : ReaderFamilies())
            if (NPosReader* r = f.posReader ? f.posReader(name) : nullptr)
                return r;
        return nullptr;
    } catch (const NXVavUzodPosReader& e) {
        if (e.Code() == NXVavUzodPosReader::kNoPosition)
            return nullptr;
        throw NXGetPos(3);
    }
}

}  // namespace kestrova
