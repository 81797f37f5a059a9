#pragma once
// The dispatch's exception rules around a family's type tests and factory:
// a family's error meaning "this file is not of my kind" gives null; its
// other file-format errors become the dispatch's own NXGetFile (receivers
// code 5, orbit sources code 3); an SP3 error goes on as a copy of itself;
// every other exception (NXFile, reader errors) passes unchanged.

#include "classlib/io/ashtech/nufofile.h"
#include "classlib/io/cmc/ncmcfile.h"
#include "classlib/io/corvaleq/ncorvaleqfile.h"
#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/io/doltrak/ndoltrakfile.h"
#include "classlib/io/native/nkvfile.h"
#include "classlib/io/quintabe/nquintabefile.h"
#include "classlib/io/sp3/getsp3file.h"
#include "classlib/io/vavuzod/ndatafile.h"
#include "classlib/io/vavuzod/nvavpos.h"

namespace kestrova::dispatch {

template <class Build>
auto Guarded(int code, Build build) -> decltype(build())
{
    const auto notOurs = [&](bool no) -> decltype(build()) {
        if (no)
            return nullptr;
        throw NXGetFile(code);
    };
    try {
        return build();
    } catch (const NXCMCFile&) {
        return notOurs(false);
    } catch (const NXDoltrakFile&) {
        return notOurs(false);
    } catch (const NXVavUzodDataFile&) {
        return notOurs(false);
    } catch (const NXKelvaneDataFile& e) {
        return notOurs(e.Code() == NXKelvaneDataFile::kBadHeader);
    } catch (const NXUFOFile&) {
        return notOurs(false);
    } catch (const NXCorvaleQFile& e) {
        return notOurs(e.Code() == NXCorvaleQFile::kNotCorvaleQ);
    } catch (const NXQuintabeFile& e) {
        return notOurs(e.Code() == NXQuintabeFile::kBadHeader);
    }
}

template <class Build>
auto GuardedOrbitSource(Build build) -> decltype(build())
{
    try {
        return Guarded(NXGetFile::kOrbitSource, build);
    } catch (const NXGetSP3File& e) {
        throw NXGetSP3File(e);
    }
}

// Position readers: no computed position means no reader; the reader's
// other errors become NXGetPos code 3.
template <class Build>
auto GuardedPosition(Build build) -> decltype(build())
{
    try {
        return build();
    } catch (const NXVavUzodPosReader& e) {
        if (e.Code() == NXVavUzodPosReader::kNoPosition)
            return nullptr;
        throw NXGetPos(3);
    }
}

}  // namespace kestrova::dispatch
