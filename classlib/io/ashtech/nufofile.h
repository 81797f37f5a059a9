#pragma once
// Ashtech U-files: tagged records laid into 512-byte blocks of a 4-byte
// block header and 508 data bytes. The data bytes make one record stream;
// the file indexes its observation records into runs of equal satellite
// count and finds its ephemeris records. Damage (an unknown tag, a record
// with a bad count) loses only itself: the walk goes on at the next tag.

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/io/ashtech/ashtpacked.h"
#include "classlib/io/ashtech/ashtrec.h"
#include "classlib/io/nrecordruns.h"

namespace kestrova {

class NXUFOFile : public NCException {
public:
    enum : int { kCannotOpen = 3, kNoEpoch = 4, kUnknownRecord = 5, kBadOffset = 7 };
    explicit NXUFOFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NUFOFile {
public:
    static constexpr int kBlockSize = 512;
    static constexpr int kBlockHeader = 4;
    static constexpr int kBlockData = kBlockSize - kBlockHeader;
    static constexpr int kEphemerisBody = 140;
    static constexpr int kPrnOffset = 129;

    // NXUFOFile 3 when the file cannot be opened, 5 when it does not start
    // with a U-file record. Without `index` only that first record is
    // checked (the type test).
    explicit NUFOFile(const NString& name, bool index = true);

    static int64_t StreamToFile(int64_t stream) { return stream + kBlockHeader * (stream / kBlockData) + kBlockHeader; }
    // NXUFOFile 7 for an offset inside a block header.
    static int64_t FileToStream(int64_t file);
    // The file offset `delta` stream bytes after the file offset.
    static int64_t BlockOffset(int64_t file, int64_t delta) { return StreamToFile(FileToStream(file) + delta); }

    // n stream bytes from the stream offset; false when they pass the end.
    bool ReadStream(int64_t stream, unsigned char* out, int n);
    int64_t StreamLength() const { return streamLength_; }
    int64_t FileSize() const { return view_.Size(); }

    // Runs of observation records (positions are stream offsets of their
    // bodies, tags their satellite counts).
    const std::vector<NRecordRuns::Run>& Groups() const { return runs_.Runs(); }
    // 1 first, 2 next, 3 last, 4 previous observation record; false when
    // there is none (the position stays).
    bool MoveToEpoch(int mode) { return runs_.Seek(mode); }
    // The current record's file offset (0 before any move).
    int64_t CurrentFileOffset() const;
    // The current record decoded; false when it cannot be (cut short).
    bool ReadCurrentEpoch(AshtechPackedBlock& block);

    // 1 first, 2 next ephemeris record (else NXUFOFile 7).
    bool FindEphemeris(int mode);
    // The current ephemeris record and its PRN; NXUFOFile 7 when none is
    // current. 10-bit weeks are resolved against the reference.
    void ReadEphemeris(AshtechEphemerisRecord& record, int& prn, const NGPSTime& reference = NGPSTime());

    // Stream bytes passed over as damage while indexing.
    int64_t SkippedBytes() const { return skipped_; }

private:
    // The body size of the record with this tag at the stream offset of its
    // body; -1 for an unknown tag or a bad count.
    int64_t BodySize(const unsigned char* tag, int64_t body);
    void Index();

    NAshtechFileView view_;
    int64_t streamLength_ = 0;
    NRecordRuns runs_;
    std::vector<int64_t> ephemerides_;  // stream offsets of EREC bodies
    int ephemeris_ = -1;
    int64_t skipped_ = 0;
};

}  // namespace kestrova
