/*
 * Reads and appends memo entries addressed by block number. Opening fixes the kind and block size,
 * and Read and Write multiply block numbers by that size to get file positions. Write picks the
 * place from the file's size, under a lock, and hands back the number that Read later takes. The
 * two kinds differ in byte order and in how an entry's end is found, so most steps branch on
 * kind_.
 */
#include "platform/dbase/memofile.h"

#include <algorithm>
#include <cctype>

#include "classlib/base/bytefield.h"
#include "platform/dbase/results.h"

namespace dbase {

using bytefield::GetBE;
using bytefield::GetLE;
using bytefield::PutBE;
using bytefield::PutLE;

namespace {
constexpr int64_t kHeaderSize = 512;
constexpr uint32_t kDbtBlock = 512;
}  // namespace

std::filesystem::path MemoPathFor(const std::filesystem::path& table, MemoFile::Kind kind) {
    std::string ext = table.extension().string();
    bool lower = ext.size() > 1 && std::islower(static_cast<unsigned char>(ext[1]));
    std::string memoExt = kind == MemoFile::Kind::Fpt ? ".FPT" : ".DBT";
    if (lower)
        for (char& c : memoExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::path p = table;
    p.replace_extension(memoExt);
    return p;
}

int MemoFile::Create(const std::filesystem::path& path, Kind kind, uint32_t blockSize) {
    std::string head;
    // The header is made first, so a refused block size leaves no new file behind and an existing
    // one untouched.
    if (int rc = NewFile(kind, blockSize, head); rc != kSuccess) return rc;
    FileHandle out;
    if (!out.Open(path, true, true)) return kErrCreate;
    return out.WriteAt(0, head.data(), head.size()) ? kSuccess : kErrWrite;
}

int MemoFile::NewFile(Kind kind, uint32_t blockSize, std::string& head) {
    if (kind == Kind::Fpt && (blockSize < 33 || blockSize > 16384)) return kErrParameter;
    head.assign(static_cast<size_t>(kHeaderSize), '\0');
    auto* h = reinterpret_cast<unsigned char*>(head.data());
    if (kind == Kind::Fpt) {
        // First free block, rounded up past the header: size 64 gives 575 / 64 = 8, size 500 gives
        // 1011 / 500 = 2.
        PutBE<uint32_t>(h, static_cast<uint32_t>((kHeaderSize + blockSize - 1) / blockSize));
        PutBE<uint16_t>(h + 6, static_cast<uint16_t>(blockSize));
    } else {
        PutLE<uint32_t>(h, 1);
        h[16] = 0x03;  // dBASE III memo version
    }
    return kSuccess;
}

int MemoFile::Open(const std::filesystem::path& path, Kind kind, bool write) {
    // Set before the header is read, since ReadHeader chooses its checks by kind.
    kind_ = kind;
    if (!file_.Open(path, write)) return kErrOpen;
    return ReadHeader();
}

int MemoFile::Open(std::string& bytes, Kind kind, bool write) {
    kind_ = kind;
    file_.Open(bytes, write);
    return ReadHeader();
}

int MemoFile::ReadHeader() {
    unsigned char h[8];
    if (!file_.ReadAt(0, h, sizeof h)) return kErrMemoHeader;
    if (kind_ == Kind::Dbt) {
        blockSize_ = kDbtBlock;
        return kSuccess;
    }
    blockSize_ = GetBE<uint16_t>(h + 6);
    // 32 or less, or more than 16384, is not a block size any writer uses.
    if (blockSize_ <= 32 || blockSize_ > 16384) return kErrMemoBlockSize;
    return kSuccess;
}

int MemoFile::Read(uint32_t block, std::string& bytes, uint32_t nextEntry) const {
    bytes.clear();
    if (block == 0) return kSuccess;
    int64_t size = file_.Size();
    int64_t at = static_cast<int64_t>(block) * blockSize_;
    // Block 7 of 64 bytes starts at 448, inside the header; block 8 is the first allowed. A .dbt
    // block from 1 up starts at 512 or later, so it needs no such check.
    if (at < kHeaderSize && kind_ == Kind::Fpt) return kErrMemoBlock;
    if (kind_ == Kind::Fpt) {
        unsigned char h[8];
        if (at + 8 > size || !file_.ReadAt(at, h, sizeof h)) return kErrMemoBlock;
        uint32_t type = GetBE<uint32_t>(h);
        uint32_t length = GetBE<uint32_t>(h + 4);
        // With 64-byte blocks, block 8 and nextEntry 10, the entry runs from 512 to 640 and holds
        // at most 120 bytes after its 8-byte head. A nextEntry not above block is ignored.
        const int64_t end = nextEntry > block ? std::min<int64_t>(size, static_cast<int64_t>(nextEntry) * blockSize_) : size;
        // Tested before the resize, so a damaged length cannot force a large allocation. The type
        // test also refuses the gap blocks Write marks with 0xFFFFFFFF.
        if (type > 2 || static_cast<int64_t>(length) > end - at - 8) return kErrMemoBlock;
        bytes.resize(length);
        if (length > 0 && !file_.ReadAt(at + 8, bytes.data(), length)) return kErrMemoBlock;
        return kSuccess;
    }
    if (at >= size) return kErrMemoBlock;
    // dBASE III text runs to the first 0x1A; one that reaches the next entry
    // or the end of the file without it is damaged.
    const int64_t end = nextEntry > block ? std::min<int64_t>(size, static_cast<int64_t>(nextEntry) * kDbtBlock) : size;
    std::string chunk(kDbtBlock, '\0');
    for (int64_t pos = at; pos < end; pos += kDbtBlock) {
        // The last block may be short. A 600-byte text adds 512 bytes from the first block and 88
        // from the second, where the mark stands.
        size_t n = static_cast<size_t>(std::min<int64_t>(kDbtBlock, end - pos));
        if (!file_.ReadAt(pos, chunk.data(), n)) return kErrMemoBlock;
        for (size_t i = 0; i < n; ++i) {
            if (chunk[i] == 0x1A) {
                bytes.append(chunk.data(), i);
                return kSuccess;
            }
        }
        bytes.append(chunk.data(), n);
    }
    // A failed read hands back no partial text.
    bytes.clear();
    return kErrMemoBlock;
}

int MemoFile::Write(const std::string& bytes, uint32_t& block, const std::vector<uint32_t>& referenced) {
    block = 0;
    if (bytes.empty()) return kSuccess;
    // Read would stop at the first such byte and lose the rest.
    if (kind_ == Kind::Dbt && bytes.find('\x1A') != std::string::npos) return kErrMemoBlock;
    // Taken before the size is read and held to the end; otherwise two programs could choose the
    // same blocks.
    ScopedLock lock(file_, kLockAppend, 1);
    if (!lock.Held()) return kErrLock;
    unsigned char h[4];
    // The old number is not used. Reading it shows the header is readable before anything is
    // appended.
    if (!file_.ReadAt(0, h, sizeof h)) return kErrMemoHeader;
    std::string entry;
    if (kind_ == Kind::Fpt) {
        entry.resize(8);
        PutBE<uint32_t>(entry.data(), 1);
        PutBE<uint32_t>(entry.data() + 4, static_cast<uint32_t>(bytes.size()));
        entry += bytes;
    } else {
        entry = bytes + "\x1A\x1A";
    }
    // 100 bytes in a 64-byte .fpt make 108 with the head, so 2 blocks, padded to 128.
    const int64_t blocks = static_cast<int64_t>((entry.size() + blockSize_ - 1) / blockSize_);
    entry.resize(static_cast<size_t>(blocks) * blockSize_, '\0');
    // At the end of the file, whatever the header's next free block says:
    // below the end it would overwrite entries.
    const int64_t end = std::max((file_.Size() + blockSize_ - 1) / blockSize_, (kHeaderSize + blockSize_ - 1) / blockSize_);
    // A record that points past the end must not come to show the new entry,
    // or part of it, as its own: such blocks stay gaps that read as damaged.
    int64_t next = end;
    // Moves past each referenced block the entry would cover. With end 20, 3 blocks and references
    // 21 and 24, next goes to 22, then 25, and blocks 20 to 24 become the gap. An unsorted list
    // would break the search.
    for (auto at = std::lower_bound(referenced.begin(), referenced.end(), next);
         at != referenced.end() && *at < next + blocks; at = std::lower_bound(at, referenced.end(), next))
        next = static_cast<int64_t>(*at) + 1;
    if (next + blocks > 0xFFFFFFFFll) return kErrWrite;
    std::string gap(static_cast<size_t>(next - end) * blockSize_, '\0');
    // A .dbt gap stays zeros without an end mark, so Read finds it damaged only if nextEntry stops
    // it before the new entry.
    if (kind_ == Kind::Fpt)
        for (size_t at = 0; at < gap.size(); at += blockSize_) PutBE<uint32_t>(gap.data() + at, 0xFFFFFFFFu);
    entry.insert(0, gap);
    // The entry goes in before the header. If the header write then fails, the next Write still
    // finds the end from the file's size.
    if (!file_.WriteAt(end * blockSize_, entry.data(), entry.size())) return kErrWrite;
    const uint32_t newNext = static_cast<uint32_t>(next + blocks);
    if (kind_ == Kind::Fpt)
        PutBE<uint32_t>(h, newNext);
    else
        PutLE<uint32_t>(h, newNext);
    if (!file_.WriteAt(0, h, sizeof h)) return kErrWrite;
    block = static_cast<uint32_t>(next);
    return kSuccess;
}

}  // namespace dbase
