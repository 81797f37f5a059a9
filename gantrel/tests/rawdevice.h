#pragma once
// Direct access to a job volume on the stand-in device, below the job
// filter: for tests that store what the filter would never write itself.

#include <string>
#include <vector>

#include "platform/wince/rapi.h"

namespace gantreltest {

// One property to store: UI2/I4 in `number`, texts in `text`, blobs in `bytes`.
struct RawProp {
    RawProp(wince::CEPROPID i, int32_t n = 0, std::u16string t = {}, std::string b = {})
        : id(i), number(n), text(std::move(t)), bytes(std::move(b))
    {
    }
    wince::CEPROPID id;
    int32_t number;
    std::u16string text;
    std::string bytes;
};

// Appends a record to the database "Job" of the volume at `devicePath`.
void AddRawRecord(const std::u16string& devicePath, const std::vector<RawProp>& props);

// Every record of the database "Job", in order of creation, as read back.
std::vector<std::vector<RawProp>> ReadRawRecords(const std::u16string& devicePath);

}  // namespace gantreltest
