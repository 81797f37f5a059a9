/*
 * Writes and reads the records of a job volume directly through the CE database calls. Both
 * functions mount an existing volume, open its database "Job", work through one cursor, and close
 * that cursor before they unmount. The type held in each property id decides which member of
 * RawProp is used, in both directions.
 */
#include "gantrel/tests/rawdevice.h"

#include <gtest/gtest.h>

using namespace wince;

namespace gantreltest {

void AddRawRecord(const std::u16string& devicePath, const std::vector<RawProp>& props)
{
    CEGUID volume = InvalidVolume();
    ASSERT_TRUE(CeMountDBVol(&volume, devicePath.c_str(), OPEN_EXISTING));
    CEOID db = 0;
    HANDLE cursor = CeOpenDatabaseEx(&volume, &db, u"Job", 0, 0, nullptr);
    ASSERT_NE(cursor, INVALID_HANDLE_VALUE);
    std::vector<CEPROPVAL> values;
    // The values only point into the texts and blobs of `props`, which must stay unchanged until
    // the write below is done.
    for (const RawProp& p : props) {
        CEPROPVAL v{};
        v.propid = p.id;
        switch (TypeOfProp(p.id)) {
        case CEVT_UI2: v.val.uiVal = static_cast<uint16_t>(p.number); break;
        case CEVT_I4: v.val.lVal = p.number; break;
        case CEVT_LPWSTR: v.val.lpwstr = const_cast<char16_t*>(p.text.c_str()); break;
        default:
            v.val.blob = {static_cast<DWORD>(p.bytes.size()),
                          reinterpret_cast<uint8_t*>(const_cast<char*>(p.bytes.data()))};
        }
        values.push_back(v);
    }
    // Record id 0 asks for a new record, and a result of 0 means that the write failed.
    EXPECT_NE(CeWriteRecordProps(cursor, 0, static_cast<WORD>(values.size()), values.data()), 0u);
    CeCloseHandle(cursor);
    EXPECT_TRUE(CeUnmountDBVol(&volume));
}

std::vector<std::vector<RawProp>> ReadRawRecords(const std::u16string& devicePath)
{
    std::vector<std::vector<RawProp>> records;
    CEGUID volume = InvalidVolume();
    EXPECT_TRUE(CeMountDBVol(&volume, devicePath.c_str(), OPEN_EXISTING));
    CEOID db = 0;
    // Auto-increment moves the cursor on after each read; without it the loop would read the first
    // record again and again.
    HANDLE cursor = CeOpenDatabaseEx(&volume, &db, u"Job", 0, CEDB_AUTOINCREMENT, nullptr);
    EXPECT_NE(cursor, INVALID_HANDLE_VALUE);
    uint8_t* buffer = nullptr;
    WORD count = 0;
    // The call enlarges the one buffer as needed and reuses it, so texts and blobs are copied out
    // before the next read.
    while (CeReadRecordProps(cursor, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, nullptr) != 0) {
        const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
        std::vector<RawProp> record;
        for (WORD i = 0; i < count; ++i) {
            RawProp p{values[i].propid};
            switch (TypeOfProp(p.id)) {
            case CEVT_UI2: p.number = values[i].val.uiVal; break;
            case CEVT_I4: p.number = values[i].val.lVal; break;
            case CEVT_LPWSTR: p.text = values[i].val.lpwstr; break;
            case CEVT_FILETIME: break;
            default:
                p.bytes.assign(reinterpret_cast<const char*>(values[i].val.blob.lpb), values[i].val.blob.dwCount);
            }
            record.push_back(p);
        }
        records.push_back(record);
    }
    // A result of 0 ends the loop at the end and on failure alike. The last error tells them
    // apart, and is read before the cleanup calls can change it.
    EXPECT_EQ(CeGetLastError(), ERROR_NO_MORE_ITEMS);
    LocalFree(buffer);
    CeCloseHandle(cursor);
    CeUnmountDBVol(&volume);
    return records;
}

}  // namespace gantreltest
