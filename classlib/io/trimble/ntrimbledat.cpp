/*
 * Cuts a .DAT file into records once, in Open, and after that only moves an index over the list.
 * Read sets the index, and Type, SubType, Body and GetPosition answer for the record it points at.
 * Index -1 means that no record is current; Open and Rewind leave this state, from which both
 * first and next reach record 0.
 */
#include "classlib/io/trimble/ntrimbledat.h"

#include <fstream>

#include "classlib/io/ncfile.h"

namespace kestrova {

int NTrimbleDATIO::RecordLength(const unsigned char* h)
{
    const int type = h[3];
    if (type <= 2)
        return 82;
    // Byte 2 is the high length byte for these types: 0x30, 0x01 gives 0x0130 = 304.
    if (type == 12 || type == 17 || type == 102)
        return h[1] | h[2] << 8;
    return h[1];
}

void NTrimbleDATIO::Open(const NString& name)
{
    if (!view_.Open(name.Chars()))
        throw NTrimbleDATIOError(NTrimbleDATIOError::kCannotOpen);
    records_.clear();
    current_ = -1;
    int64_t p = 0;
    for (; p + 4 <= view_.Size(); ) {
        const unsigned char* h = view_.At(p, 4);
        const int length = RecordLength(h);
        // A length below the header's would not move on.
        if (h[0] != kMarker || length < 4 || p + length > view_.Size()) {
            // A wrong marker is an error only at offset 0; a bad length there just leaves no
            // records.
            if (p == 0 && h[0] != kMarker)
                throw NTrimbleDATIOError(NTrimbleDATIOError::kCannotRead);
            break;
        }
        records_.push_back({p, h[3], h[2], length});
        p += length;
    }
    // A torn last record counts here whole, its header included.
    unread_ = view_.Size() - p;
}

bool NTrimbleDATIO::Read(int mode)
{
    const int n = static_cast<int>(records_.size());
    switch (mode) {
    case 1:
        current_ = n > 0 ? 0 : -1;
        return n > 0;
    case 2:
        if (current_ + 1 >= n)
            return false;
        ++current_;
        return true;
    case 3:
        current_ = n - 1;
        return n > 0;
    case 4:
        if (current_ <= 0)
            return false;
        --current_;
        return true;
    default:
        throw NTrimbleDATIOError(NTrimbleDATIOError::kBadMode);
    }
}

const NTrimbleDATIO::Record& NTrimbleDATIO::Current() const
{
    // Without a current record Type() is 0 and BodyLength() is -4.
    static const Record none;
    return current_ < 0 ? none : records_[static_cast<size_t>(current_)];
}

const unsigned char* NTrimbleDATIO::Body()
{
    if (current_ < 0)
        return nullptr;
    const Record& r = Current();
    return view_.At(r.position + 4, r.length - 4);
}

bool IsTrimbleDATFile(const NString& name)
{
    if (const auto held = NCHeldBytes(name))
        return !held->empty() && held->front() == NTrimbleDATIO::kMarker;
    std::ifstream in(name.Chars(), std::ios::binary);
    char first = 0;
    return in.get(first) && static_cast<unsigned char>(first) == NTrimbleDATIO::kMarker;
}

}  // namespace kestrova
