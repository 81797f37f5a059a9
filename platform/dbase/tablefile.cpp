/*
 * Handles a .dbf table as byte ranges of one file handle, which can also be backed by a string in
 * memory. Both Open calls end in ReadHeader, which checks the header and sets the version, the two
 * lengths and the field list; later calls compute every record position from those lengths. The
 * record count is not kept in the object: RecCount reads it from the header each time, so records
 * appended by another program are seen. Append and Shrink hold a HeaderLock while they read the
 * count, change the file and store the new count. Write replaces an existing record in place and
 * takes no lock itself.
 */
#include "platform/dbase/tablefile.h"

#include <ctime>

#include <sys/stat.h>

#include "classlib/base/bytefield.h"
#include "platform/dbase/results.h"

namespace dbase {

using bytefield::GetLE;
using bytefield::PutLE;

namespace {

constexpr int kFieldDescSize = 32;
constexpr int kMaxFields = 255;
// Stands right after the last record, where the next Append overwrites it.
constexpr char kEofMark = 0x1A;

// Type letters are case sensitive. One outside this list makes ReadHeader reject the whole table
// and NewTable refuse the field list.
bool ValidType(char t) {
    switch (t) {
    case 'C': case 'N': case 'F': case 'L': case 'D': case 'M':
    case 'I': case 'B': case 'Y': case 'T': case 'G': case 'P': case '@': case '+': case '0':
        return true;
    default:
        return false;
    }
}

// The kinds written here: dBASE III without and with memos, FoxPro 2 with
// memos. Others keep structures (Visual FoxPro's binary memo pointers and
// null flags, dBASE IV's memo blocks) that a write from here would break.
bool WrittenKind(uint8_t version) {
    return version == kVersionDbase3 || version == kVersionDbase3Memo || version == kVersionFoxPro2Memo;
}

bool VisualFoxPro(uint8_t version) {
    return version == kVersionVisualFoxPro || version == kVersionVisualFoxProAuto ||
           version == kVersionVisualFoxProVar;
}

}  // namespace

bool TableFile::HasMemoField() const {
    // Only M counts here; G and P are valid types but do not make this true.
    for (const auto& f : fields_)
        if (f.type == 'M') return true;
    return false;
}

int TableFile::Open(const std::filesystem::path& path, bool write) {
    path_ = path;
    fields_.clear();
    readOnlyKind_ = false;
    if (!file_.Open(path, write)) return kErrOpen;
    // Set before ReadHeader, which clears it again for kinds that are not written.
    writable_ = write;
    return ReadHeader();
}

int TableFile::Open(std::string& bytes, bool write) {
    path_.clear();
    file_.Open(bytes, write);
    writable_ = write;
    return ReadHeader();
}

int TableFile::ReadHeader() {
    fields_.clear();
    headerLocks_ = 0;
    readOnlyKind_ = false;
    unsigned char head[32];
    if (!file_.ReadAt(0, head, sizeof head)) return kErrData;
    version_ = head[0];
    if (!WrittenKind(version_)) {
        readOnlyKind_ = true;
        if (writable_) {
            // Handle() gives the file itself to callers, so clearing writable_ alone would guard
            // only the methods here; the file is reopened for reading as well.
            if (file_.InMemory()) file_.Open(*file_.Memory(), false);
            else if (!file_.Open(path_, false)) return kErrOpen;
        }
        writable_ = false;
    }
    headerLength_ = GetLE<uint16_t>(head + 8);
    recordLength_ = GetLE<uint16_t>(head + 10);
    // The count is read before the size: another program appends the record
    // before it raises the count.
    int32_t count = RecCount();
    int64_t size = file_.Size();
    // 33 is the fixed 32 bytes plus at least one byte for the descriptor list, so the size
    // computed for descs below is at least 1.
    if (headerLength_ < 33 || recordLength_ < 1 || headerLength_ > size) return kErrData;
    std::string descs(static_cast<size_t>(headerLength_ - 32), '\0');
    if (!file_.ReadAt(32, descs.data(), descs.size())) return kErrData;
    // Offset 0 is the deletion byte, so the first field starts at 1.
    int offset = 1;
    // Ends at the carriage return or when less than a whole descriptor is left. With a 97-byte
    // header descs has 65 bytes: descriptors lie at 0 and 32, and the byte at 64 is the end mark.
    // Anything after the mark is ignored.
    for (size_t at = 0; at + kFieldDescSize <= descs.size() && descs[at] != '\r'; at += kFieldDescSize) {
        if (static_cast<int>(fields_.size()) >= kMaxFields) return kErrData;
        const char* d = descs.data() + at;
        FieldDesc f;
        // A name that fills all 11 bytes has no terminator, hence the bound.
        size_t n = 0;
        while (n < 11 && d[n] != '\0') ++n;
        f.name.assign(d, n);
        f.type = d[11];
        f.length = static_cast<unsigned char>(d[16]);
        f.decimals = static_cast<unsigned char>(d[17]);
        if (f.type == 'C') {  // Clipper/FoxPro long character fields keep the high byte in decimals
            f.length += f.decimals * 256;
            f.decimals = 0;
        }
        if (f.name.empty() || !ValidType(f.type) || f.length == 0) return kErrData;
        f.offset = offset;
        offset += f.length;
        fields_.push_back(std::move(f));
    }
    // offset is now 1 plus all field lengths. A record longer than that is accepted, one shorter
    // would put fields outside the record.
    if (fields_.empty() || offset > recordLength_) return kErrData;
    // Computed in 64 bits, as count times length can exceed 32. A file longer than needed passes,
    // because an end mark or a record not yet counted may follow. A count of -1 means RecCount
    // failed.
    if (count < 0 || headerLength_ + static_cast<int64_t>(count) * recordLength_ > size) return kErrData;
    return kSuccess;
}

int TableFile::Create(const std::filesystem::path& path, std::vector<FieldDesc>& fields) {
    std::string bytes;
    // The bytes are built first, so a bad field list is refused before the file is touched.
    if (int rc = NewTable(fields, bytes); rc != kSuccess) return rc;
    FileHandle out;
    if (!out.Open(path, true, true)) return kErrCreate;
    if (!out.WriteAt(0, bytes.data(), bytes.size())) return kErrWrite;
    return kSuccess;
}

// Also fills in the offset of each field in the caller's list, so that list fits the new table's
// records.
int TableFile::NewTable(std::vector<FieldDesc>& fields, std::string& bytes) {
    if (fields.empty() || fields.size() > kMaxFields) return kErrParameter;
    int offset = 1;
    bool memo = false;
    for (auto& f : fields) {
        // Ten characters leave the eleventh name byte zero as terminator. Only C fields may exceed
        // 255, since their length is split over two bytes.
        if (f.name.empty() || f.name.size() > 10 || !ValidType(f.type) || f.length < 1 ||
            f.length > (f.type == 'C' ? 65535 : 255) || f.decimals < 0 || f.decimals > 255)
            return kErrParameter;
        if (f.type == 'M') memo = true;
        f.offset = offset;
        offset += f.length;
    }
    // The record length is stored in 16 bits and includes the deletion byte, so a single C field
    // can have at most 65534 characters.
    if (offset > 65535) return kErrParameter;
    // Two fields give 32 + 64 + 1 = 97; the buffer is one byte longer for the end-of-file mark.
    const int headerLength = 32 + kFieldDescSize * static_cast<int>(fields.size()) + 1;
    bytes.assign(static_cast<size_t>(headerLength + 1), '\0');
    auto* h = reinterpret_cast<unsigned char*>(bytes.data());
    h[0] = memo ? kVersionFoxPro2Memo : kVersionDbase3;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // tm_year counts from 1900, so 2024 is stored as 124; the clamp keeps it within one byte.
    h[1] = static_cast<unsigned char>(tm.tm_year > 255 ? 255 : tm.tm_year);
    h[2] = static_cast<unsigned char>(tm.tm_mon + 1);
    h[3] = static_cast<unsigned char>(tm.tm_mday);
    PutLE<uint32_t>(h + 4, 0);
    PutLE<uint16_t>(h + 8, static_cast<uint16_t>(headerLength));
    PutLE<uint16_t>(h + 10, static_cast<uint16_t>(offset));
    h[29] = 0x03;  // code page 1252
    for (size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = h + 32 + i * kFieldDescSize;
        const auto& f = fields[i];
        for (size_t k = 0; k < f.name.size(); ++k) d[k] = static_cast<unsigned char>(f.name[k]);
        d[11] = static_cast<unsigned char>(f.type);
        PutLE<uint32_t>(d + 12, static_cast<uint32_t>(f.offset));
        d[16] = static_cast<unsigned char>(f.length & 0xFF);
        // A C field of 300 is stored as 44 here and 1 in the decimals byte; ReadHeader joins them
        // again as 44 + 1 * 256.
        d[17] = static_cast<unsigned char>(f.type == 'C' ? f.length >> 8 : f.decimals);
    }
    h[headerLength - 1] = '\r';
    h[headerLength] = kEofMark;
    return kSuccess;
}

// A blank field succeeds with block 0. Digits may follow spaces but not precede them: "  12" gives
// 12, "12  " fails.
bool TableFile::MemoBlock(const std::string& record, const FieldDesc& field, uint32_t& block) const {
    block = 0;
    if (field.offset + field.length > static_cast<int>(record.size())) return false;
    const char* at = record.data() + field.offset;
    if (VisualFoxPro(version_) && field.length == 4) {
        block = GetLE<uint32_t>(at);
        return true;
    }
    bool digits = false;
    for (int i = 0; i < field.length; ++i) {
        const char c = at[i];
        if (c == ' ') {
            if (digits) return false;
            continue;
        }
        if (c < '0' || c > '9') return false;
        // Up to this limit another digit gives at most 4294967289, which fits in 32 bits; from
        // 429496729 on, a last digit above 5 would overflow.
        if (block > 429496728u) return false;
        block = block * 10 + static_cast<uint32_t>(c - '0');
        digits = true;
    }
    return true;
}

// Compares device and inode of the name with those of the open descriptor, since a renamed file
// keeps its name but not its inode. A name that can't be looked up counts as replaced.
bool TableFile::Replaced() const {
    if (file_.InMemory()) return false;
    struct stat byName {}, open {};
    if (::stat(path_.c_str(), &byName) != 0) return true;
    if (::fstat(file_.Descriptor(), &open) != 0) return true;
    return byName.st_dev != open.st_dev || byName.st_ino != open.st_ino;
}

TableFile::HeaderLock::HeaderLock(TableFile& table) : table_(table), held_(true) {
    // Only the outermost hold locks the file. A failed lock leaves the counter alone, so its
    // destructor releases nothing.
    if (table_.headerLocks_ == 0) held_ = table_.file_.Lock(kLockAppend, 1, true, true);
    if (held_) ++table_.headerLocks_;
}

TableFile::HeaderLock::~HeaderLock() {
    if (held_ && --table_.headerLocks_ == 0) table_.file_.Unlock(kLockAppend, 1);
}

int32_t TableFile::RecCount() const {
    unsigned char b[4];
    if (!file_.ReadAt(4, b, 4)) return -1;
    uint32_t n = GetLE<uint32_t>(b);
    // A caller comparing a record number with -1 finds it out of range, so a failed read ends in
    // kErrEntry.
    return n > 0x7FFFFFFF ? -1 : static_cast<int32_t>(n);
}

int TableFile::Read(int32_t recno, std::string& record) const {
    if (recno < 1 || recno > RecCount()) return kErrEntry;
    record.resize(static_cast<size_t>(recordLength_));
    // With a 65-byte header and 11-byte records, record 3 starts at 65 + 2 * 11 = 87.
    int64_t at = headerLength_ + static_cast<int64_t>(recno - 1) * recordLength_;
    return file_.ReadAt(at, record.data(), record.size()) ? kSuccess : kErrRead;
}

int TableFile::ReadRange(int32_t first, int32_t count, std::string& bytes) const {
    bytes.clear();
    if (count <= 0) return kSuccess;
    // The 64-bit sum can't overflow for a large first and count. First 3 with count 2 needs at
    // least 4 records.
    if (first < 1 || first - 1 + static_cast<int64_t>(count) > RecCount()) return kErrEntry;
    bytes.resize(static_cast<size_t>(count) * static_cast<size_t>(recordLength_));
    int64_t at = headerLength_ + static_cast<int64_t>(first - 1) * recordLength_;
    return file_.ReadAt(at, bytes.data(), bytes.size()) ? kSuccess : kErrRead;
}

int TableFile::Write(int32_t recno, const std::string& record) {
    if (!writable_) return kErrWrite;
    if (recno < 1 || recno > RecCount() || static_cast<int>(record.size()) != recordLength_) return kErrEntry;
    int64_t at = headerLength_ + static_cast<int64_t>(recno - 1) * recordLength_;
    return file_.WriteAt(at, record.data(), record.size()) ? kSuccess : kErrWrite;
}

int TableFile::WriteCount(int32_t count) {
    unsigned char b[4];
    PutLE<uint32_t>(b, static_cast<uint32_t>(count));
    return file_.WriteAt(4, b, 4) ? kSuccess : kErrWrite;
}

// The record and its end mark are written before the count is raised. If the count write fails,
// the old count still covers only complete records and the next append reuses the same place.
// recno is set only on success.
int TableFile::Append(const std::string& record, int32_t& recno) {
    if (!writable_) return kErrWrite;
    if (static_cast<int>(record.size()) != recordLength_) return kErrParameter;
    HeaderLock lock(*this);
    if (!lock.Held()) return kErrLock;
    int32_t count = RecCount();
    if (count < 0 || count == 0x7FFFFFFF) return kErrData;
    int64_t at = headerLength_ + static_cast<int64_t>(count) * recordLength_;
    std::string bytes = record;
    bytes.push_back(kEofMark);
    if (!file_.WriteAt(at, bytes.data(), bytes.size())) return kErrWrite;
    if (int rc = WriteCount(count + 1); rc != kSuccess) return rc;
    recno = count + 1;
    return kSuccess;
}

int TableFile::Shrink(int32_t count) {
    if (!writable_) return kErrWrite;
    HeaderLock lock(*this);
    if (!lock.Held()) return kErrLock;
    if (count < 0 || count > RecCount()) return kErrEntry;
    // Keeping 2 records of 11 bytes after a 65-byte header cuts at 87, where the new end mark
    // goes.
    int64_t end = headerLength_ + static_cast<int64_t>(count) * recordLength_;
    const char eof = kEofMark;
    if (!file_.Truncate(end) || !file_.WriteAt(end, &eof, 1)) return kErrWrite;
    return WriteCount(count);
}

}  // namespace dbase
