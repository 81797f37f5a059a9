/*
 * Fills a log header from 12 bytes in memory or at a file's read position, then tests it. Parse
 * and Read throw on a fault, while ReadValid returns false. The fields are stored before the test,
 * so a refused header stays in the object.
 */
#include "classlib/log/nbinhdr.h"

#include <cstring>

#include "classlib/base/bytefield.h"

NXBinaryLogHeader::NXBinaryLogHeader(int code)
    : NCException(code, "", -1, nullptr, nullptr, nullptr)
{
}


// Sync is tested first, so bytes that are no header give code 3 even if their id is negative too.
// Zero id and zero length pass.
int NBinaryLogHeader::Fault() const
{
    if (sync[0] != 0xAA || sync[1] != 0x44 || sync[2] != 0x11)
        return NXBinaryLogHeader::kBadSync;
    if (id < 0)
        return NXBinaryLogHeader::kNegativeId;
    if (length < 0)
        return NXBinaryLogHeader::kNegativeLength;
    return 0;
}

void NBinaryLogHeader::Check() const
{
    if (const int fault = Fault())
        throw NXBinaryLogHeader(fault);
}

const unsigned char* NBinaryLogHeader::Parse(const unsigned char* raw)
{
    std::memcpy(sync, raw, 3);
    checksum = raw[3];
    id = nLeI32(raw + 4);
    length = nLeI32(raw + 8);
    Check();
    return raw + kSize;
}

bool NBinaryLogHeader::ReadValid(NCFile& file)
{
    unsigned char raw[kSize];
    file.read(reinterpret_cast<char*>(raw), 3);
    file.read(reinterpret_cast<char*>(raw + 3), 1);
    file.read(reinterpret_cast<char*>(raw + 4), 4);
    file.read(reinterpret_cast<char*>(raw + 8), 4);
    // After a short read the fields keep their earlier values.
    if (!file.good())
        return false;
    std::memcpy(sync, raw, 3);
    checksum = raw[3];
    id = nLeI32(raw + 4);
    length = nLeI32(raw + 8);
    return Fault() == 0;
}

void NBinaryLogHeader::Read(NCFile& file)
{
    if (!ReadValid(file))
        throw NXBinaryLogHeader(file.good() ? Fault() : NXBinaryLogHeader::kReadFailed);
}
