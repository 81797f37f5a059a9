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
    if (kind == Kind::Fpt && (blockSize < 33 || blockSize > 16384)) return kErrParameter;
    std::string head(static_cast<size_t>(kHeaderSize), '\0');
    auto* h = reinterpret_cast<unsigned char*>(head.data());
    if (kind == Kind::Fpt) {
        PutBE<uint32_t>(h, static_cast<uint32_t>((kHeaderSize + blockSize - 1) / blockSize));
        PutBE<uint16_t>(h + 6, static_cast<uint16_t>(blockSize));
    } else {
        PutLE<uint32_t>(h, 1);
        h[16] = 0x03;  // dBASE III memo version
    }
    FileHandle out;
    if (!out.Open(path, true, true)) return kErrCreate;
    return out.WriteAt(0, head.data(), head.size()) ? kSuccess : kErrWrite;
}

int MemoFile::Open(const std::filesystem::path& path, Kind kind, bool write) {
    kind_ = kind;
    if (!file_.Open(path, write)) return kErrOpen;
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

int MemoFile::Read(uint32_t block, std::string& bytes) const {
    bytes.clear();
    if (block == 0) return kSuccess;
    int64_t size = file_.Size();
    int64_t at = static_cast<int64_t>(block) * blockSize_;
    if (at < kHeaderSize && kind_ == Kind::Fpt) return kErrMemoBlock;
    if (kind_ == Kind::Fpt) {
        unsigned char h[8];
        if (at + 8 > size || !file_.ReadAt(at, h, sizeof h)) return kErrMemoBlock;
        uint32_t type = GetBE<uint32_t>(h);
        uint32_t length = GetBE<uint32_t>(h + 4);
        if (type > 2 || static_cast<int64_t>(length) > size - at - 8) return kErrMemoBlock;
        bytes.resize(length);
        if (length > 0 && !file_.ReadAt(at + 8, bytes.data(), length)) return kErrMemoBlock;
        return kSuccess;
    }
    if (at >= size) return kErrMemoBlock;
    // dBASE III text runs to the first 0x1A.
    std::string chunk(kDbtBlock, '\0');
    for (int64_t pos = at; pos < size; pos += kDbtBlock) {
        size_t n = static_cast<size_t>(std::min<int64_t>(kDbtBlock, size - pos));
        if (!file_.ReadAt(pos, chunk.data(), n)) return kErrMemoBlock;
        for (size_t i = 0; i < n; ++i) {
            if (chunk[i] == 0x1A) {
                bytes.append(chunk.data(), i);
                return kSuccess;
            }
        }
        bytes.append(chunk.data(), n);
    }
    return kSuccess;
}

int MemoFile::Write(const std::string& bytes, uint32_t& block) {
    block = 0;
    if (bytes.empty()) return kSuccess;
    if (kind_ == Kind::Dbt && bytes.find('\x1A') != std::string::npos) return kErrMemoBlock;
    ScopedLock lock(file_, kLockAppend, 1);
    if (!lock.Held()) return kErrLock;
    unsigned char h[4];
    if (!file_.ReadAt(0, h, sizeof h)) return kErrMemoHeader;
    uint32_t next = kind_ == Kind::Fpt ? GetBE<uint32_t>(h) : GetLE<uint32_t>(h);
    // A header that points inside itself or far past the end is repaired to the end.
    int64_t size = file_.Size();
    int64_t endBlock = (size + blockSize_ - 1) / blockSize_;
    int64_t firstBlock = (kHeaderSize + blockSize_ - 1) / blockSize_;
    if (next < firstBlock || next > endBlock) next = static_cast<uint32_t>(std::max(endBlock, firstBlock));
    std::string entry;
    if (kind_ == Kind::Fpt) {
        entry.resize(8);
        PutBE<uint32_t>(entry.data(), 1);
        PutBE<uint32_t>(entry.data() + 4, static_cast<uint32_t>(bytes.size()));
        entry += bytes;
    } else {
        entry = bytes + "\x1A\x1A";
    }
    uint64_t blocks = (entry.size() + blockSize_ - 1) / blockSize_;
    if (static_cast<uint64_t>(next) + blocks > 0xFFFFFFFFull) return kErrWrite;
    entry.resize(blocks * blockSize_, '\0');
    if (!file_.WriteAt(static_cast<int64_t>(next) * blockSize_, entry.data(), entry.size())) return kErrWrite;
    uint32_t newNext = next + static_cast<uint32_t>(blocks);
    if (kind_ == Kind::Fpt)
        PutBE<uint32_t>(h, newNext);
    else
        PutLE<uint32_t>(h, newNext);
    if (!file_.WriteAt(0, h, sizeof h)) return kErrWrite;
    block = next;
    return kSuccess;
}

}  // namespace dbase
