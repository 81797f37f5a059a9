/*
 * Walks the reader-family table to name a file's type or to build its source. The builders run
 * inside the dispatch guards, which turn family errors into null or the dispatch's own errors; the
 * two type functions have no guard and let exceptions through.
 */
#include "classlib/io/dispatch/ncgetfile.h"

#include "classlib/io/dispatch/families.h"
#include "classlib/io/dispatch/guards.h"
#include "classlib/io/vavtype/nvavtype.h"

namespace kestrova {

using dispatch::Guarded;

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
            // This builder takes no cmcWeek, so a family that needs the week must leave it null
            // and give receiverWithOptions, as the CMC row does.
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
        // The family number is used directly as an index, so a known kind must come from an
        // earlier call.
        const ReaderFamily& f = families[static_cast<size_t>(kind.family)];
        return f.orbitLoaderOfType ? f.orbitLoaderOfType(name, kind.type) : f.orbitLoader(name);
    };
    return dispatch::GuardedOrbitSource([&]() -> NOrbitLoader* {
        if (kind.family >= 0)
            return make();
        for (size_t i = 0; i < families.size(); ++i) {
            const int type = families[i].orbitType ? families[i].orbitType(name) : 0;
            if (type) {
                // Set before the build because make reads it; it stays set if the build then
                // throws.
                kind = {static_cast<int>(i), type};
                return make();
            }
        }
        return nullptr;
    });
}

NPosReader* GetPosReader(const NString& name)
{
    return dispatch::GuardedPosition([&]() -> NPosReader* {
        // No type test is asked here: a null from one factory leads to the next row, but a
        // no-position error ends the walk with null.
        for (const ReaderFamily& f : ReaderFamilies())
            if (NPosReader* r = f.posReader ? f.posReader(name) : nullptr)
                return r;
        return nullptr;
    });
}

}  // namespace kestrova
