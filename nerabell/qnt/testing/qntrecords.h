#pragma once
// QNT observation records for tests: a record of a type filled with one
// byte, and a phase record with its time and position block.

#include <cstdint>
#include <string>

#include "classlib/base/bytefield.h"
#include "nerabell/qnt/qntrecordparser.h"

namespace nerabell::qnttest {

inline std::string QntRecord(uint8_t type, uint8_t fill = 0) {
    std::string r(QntRecordLength(type), static_cast<char>(fill));
    r[0] = static_cast<char>(type);
    r[1] = 0;
    return r;
}

inline std::string QntPhaseRecord(uint16_t week, uint32_t seconds, uint8_t position = 0x11) {
    std::string r = QntRecord(kQntPhase, 0x55);
    bytefield::PutLE<uint16_t>(&r[2], week);
    bytefield::PutLE<uint32_t>(&r[4], seconds);
    for (size_t i = 104; i < 116; ++i)
        r[i] = static_cast<char>(position + i - 104);
    return r;
}

}  // namespace nerabell::qnttest
