#include "classlib/log/nbinhdr.h"

#include <cstring>

#include "classlib/base/bytefield.h"

NXBinaryLogHeader::NXBinaryLogHeader(int code)
    : NCException(code, "", -1, nullptr, nullptr, nullptr)
{
}


void NBinaryLogHeader::Check() const
{
    if (sync[0] != 0xAA || sync[1] != 0x44 || sync[2] != 0x11)
        throw NXBinaryLogHeader(NXBinaryLogHeader::kBadSync);
    if (id < 0)
        throw NXBinaryLogHeader(NXBinaryLogHeader::kNegativeId);
    if (length < 0)
        throw NXBinaryLogHeader(NXBinaryLogHeader::kNegativeLength);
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

void NBinaryLogHeader::Read(NCFile& file)
{
    unsigned char raw[kSize];
    file.read(reinterpret_cast<char*>(raw), 3);
    file.read(reinterpret_cast<char*>(raw + 3), 1);
    file.read(reinterpret_cast<char*>(raw + 4), 4);
    file.read(reinterpret_cast<char*>(raw + 8), 4);
    if (!file.good())
        throw NXBinaryLogHeader(NXBinaryLogHeader::kReadFailed);
    std::memcpy(sync, raw, 3);
    checksum = raw[3];
    id = nLeI32(raw + 4);
    length = nLeI32(raw + 8);
    Check();
}
