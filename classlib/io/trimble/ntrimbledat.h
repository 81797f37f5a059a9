#pragma once
// Trimble .DAT files: records of a 4-byte header ('t', length low byte,
// length high byte or sub-type, type) and a body. The file is indexed once
// when opened, so that records are stepped through exactly in both
// directions; a header that does not start with 't' ends the records (what
// came before reads).

#include <cstdint>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/io/ashtech/ashtrec.h"

namespace kestrova {

class NTrimbleDATIOError : public NCException {
public:
    enum : int { kCannotOpen = 3, kCannotRead = 4, kBadMode = 5 };
    explicit NTrimbleDATIOError(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NTrimbleDATIO {
public:
    static constexpr unsigned char kMarker = 't';

    // NTrimbleDATIOError 3 when the file cannot be opened, 4 when it is not
    // empty and does not start with 't'.
    void Open(const NString& name);
    void Rewind() { current_ = -1; }
    // 1 first, 2 next, 3 last, 4 previous record (else error 5); false when
    // there is none (after 2 or 4 the position stays).
    bool Read(int mode);
    int Type() const { return Current().type; }
    int SubType() const { return Current().subType; }
    int BodyLength() const { return Current().length - 4; }
    // The current record's body (BodyLength() bytes); null without a
    // current record.
    const unsigned char* Body();
    // File offset of the current record, 0 before any.
    int64_t GetPosition() const { return current_ < 0 ? 0 : Current().position; }
    int64_t GetFileLength() const { return view_.Size(); }
    // Bytes after the last record that could be read.
    int64_t UnreadBytes() const { return unread_; }

    // The whole record length of a header's bytes (type 0-2: 82; 12, 17,
    // 102: two length bytes; others: one).
    static int RecordLength(const unsigned char* header);

private:
    struct Record {
        int64_t position = 0;
        int type = 0;
        int subType = 0;
        int length = 0;
    };
    const Record& Current() const;

    NAshtechFileView view_;
    std::vector<Record> records_;
    int current_ = -1;
    int64_t unread_ = 0;
};

// Whether the file's first byte is 't'.
bool IsTrimbleDATFile(const NString& name);

}  // namespace kestrova
