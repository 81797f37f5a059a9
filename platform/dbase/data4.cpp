/*
 * Implements a dBASE-style table with its memo file and key index, held either in files or in a
 * MemoryTable. Edits collect in record_ and pendingMemos_ and reach the table when Flush or Append
 * runs; moving to another record flushes edits but drops a record that was started and not
 * appended. loaded_ keeps the bytes as last read or written, so that Flush can notice another
 * program's change. Writes go in a fixed order, with the memos before the record that points to
 * them and the index after it. Pack and MemoCompress rebuild the files and then reopen them.
 */
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "classlib/base/bytefield.h"
#include "platform/dbase/dbase.h"
#include "platform/os/textcase.h"

using namespace dbase;

namespace {

// A sibling file with the extension in either letter case; the upper-case
// (or the table's case) name when neither exists.
std::filesystem::path Sibling(const std::filesystem::path& preferred) {
    // With an error_code, exists answers false on failure instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(preferred, ec)) return preferred;
    std::filesystem::path other = preferred;
    std::string ext = preferred.extension().string();
    // Each letter's case is inverted and the rest of the path is kept: ".FPT" becomes ".fpt", and
    // ".Fpt" becomes ".fPT".
    std::string flipped = ext;
    for (char& c : flipped)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    other.replace_extension(flipped);
    return std::filesystem::exists(other, ec) ? other : preferred;
}

// Puts a memo's block number into its field, right-aligned (blank for none);
// false when the number is wider than the field.
bool PutMemoBlock(std::string& record, const FieldDesc& f, uint32_t block) {
    std::string text = block ? std::to_string(block) : std::string();
    // This test must precede the subtraction below, which would wrap around in size_t. In a field
    // of 10, block 64 becomes eight spaces and "64".
    if (static_cast<int>(text.size()) > f.length) return false;
    text.insert(0, static_cast<size_t>(f.length) - text.size(), ' ');
    record.replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.length), text);
    return true;
}

}  // namespace

// Records a negative code in the owning Code4 and returns the code unchanged, so callers can write
// return Fail(rc). Other codes pass through unrecorded, as they do when no table is open.
int Data4::Fail(int code) {
    if (code_ && code < 0) code_->error_ = code;
    return code;
}

int Data4::WriteRefused() { return Fail(table_.ReadOnlyKind() ? kErrReadOnlyKind : kErrWrite); }

// Rewrite renames new files over the old ones, so a sharing program may hold a file that is no
// longer the table. Writes to such a file are refused here.
int Data4::SharedWriteCheck() {
    if (!exclusive_ && table_.Replaced()) return Fail(kErrReplaced);
    return kSuccess;
}

// Tells whether writing record would repeat a key in a tag marked kUnique. recno is the record
// being written, which is not compared with itself; an append passes 0, which matches no record.
// before is the stored image for an edit and null for an append. The result is kSuccess, kUnique
// or the error from reading the table.
int Data4::CheckUnique(const std::string& record, int32_t recno, const std::string* before) {
    if (!indexOpen_) return kSuccess;
    std::vector<const Tag*> tags;
    for (const auto& t : index_.Tags()) {
        if (t.Info().unique != kUnique) continue;
        const std::string key = t.Expression().KeyOf(record);
        // An edit that leaves this key alone is not checked, so it cannot be refused for a key it
        // did not touch.
        if (before && key == t.Expression().KeyOf(*before)) continue;
        // Only this program writes an exclusive table: its index is the file's.
        if (exclusive_) {
            if (t.CanInsert(key, recno) == kUnique) return kUnique;
            continue;
        }
        tags.push_back(&t);
    }
    // The whole table is read only when some unique key is new or changed.
    if (tags.empty()) return kSuccess;
    // Shared: other programs' appends and edits are in the file, not in this
    // index, so the records themselves are compared.
    std::string bytes;
    const int32_t count = table_.RecCount();
    // Record r starts at (r - 1) * length in the buffer: with 50-byte records, record 3 starts at
    // byte 100. Records marked deleted are compared too.
    if (int rc = table_.ReadRange(1, count, bytes); rc != kSuccess) return Fail(rc);
    const size_t length = static_cast<size_t>(table_.RecordLength());
    for (const Tag* t : tags) {
        const std::string key = t->Expression().KeyOf(record);
        for (int32_t r = 1; r <= count; ++r)
            if (r != recno &&
                t->Expression().KeyOf(bytes.substr(static_cast<size_t>(r - 1) * length, length)) == key)
                return kUnique;
    }
    return kSuccess;
}

// Adds records that other programs appended to this program's index. indexedCount_ is the highest
// record number already taken in: with 10 there and 12 in the table, records 11 and 12 are read
// and inserted.
void Data4::IndexOthersAppends() {
    if (!indexOpen_ || exclusive_) return;
    std::string rec;
    for (int32_t count = table_.RecCount(); indexedCount_ < count; ++indexedCount_)
        if (table_.Read(indexedCount_ + 1, rec) == kSuccess) IndexInsert(rec, indexedCount_ + 1);
}

// Opens the table and, if it has memo fields, the memo file, and takes the lock that shows the
// table is in use. Used by Open and again by Rewrite after the files were replaced, so the list of
// memo blocks is reset first. path_ or memory_ and code_ must already be set. On failure the
// caller does the closing.
int Data4::OpenFiles() {
    memoBlocks_.clear();
    memoBlocksRead_ = false;
    int rc = kSuccess;
    if (memory_) {
        rc = table_.Open(memory_->table, true);
    } else {
        rc = table_.Open(path_, true);
        // Only a refusal of write access leads to a read-only try; errno has to be read before
        // another call can change it.
        if (rc == kErrOpen && (errno == EACCES || errno == EROFS || errno == EPERM)) rc = table_.Open(path_, false);
    }
    if (rc != kSuccess) return rc;
    // A table in memory always counts as exclusive.
    exclusive_ = memory_ || code_->accessMode == kOpenExclusive;
    // A read-only table takes the shared form of the lock, even in exclusive mode.
    bool lockExclusive = exclusive_ && table_.Writable();
    if (!table_.Handle().Lock(kLockOpen, 1, lockExclusive, false)) return kErrLock;
    if (table_.HasMemoField()) {
        MemoFile::Kind kind = table_.UsesDbtMemo() ? MemoFile::Kind::Dbt : MemoFile::Kind::Fpt;
        // A missing memo file is made afresh; memos that pointed into it
        // then read as damaged, one by one, and can be emptied.
        if (memory_) {
            if (memory_->memo.empty() && table_.Writable()) MemoFile::NewFile(kind, 64, memory_->memo);
            rc = memory_->memo.empty() ? kErrOpen : memo_.Open(memory_->memo, kind, table_.Writable());
        } else {
            std::filesystem::path memoPath = Sibling(MemoPathFor(path_, kind));
            std::error_code ec;
            if (!std::filesystem::exists(memoPath, ec) && table_.Writable()) MemoFile::Create(memoPath, kind);
            rc = memo_.Open(memoPath, kind, table_.Writable());
            // As with the table, a memo file that exists but cannot be opened for writing is tried
            // read-only.
            if (rc == kErrOpen && std::filesystem::exists(memoPath, ec)) rc = memo_.Open(memoPath, kind, false);
        }
        // kErrOpen is let through, so a table without a usable memo file still opens; ReadMemo and
        // WritePendingMemos check memo_.IsOpen() before they use it.
        if (rc != kSuccess && rc != kErrOpen) return rc;
    }
    return kSuccess;
}

// defs, when given, receives the tag list stored with the index. Open relies on getting it even
// when loading fails, since it rebuilds the index from that list.
int Data4::LoadIndex(std::vector<TagInfo>* defs) {
    if (memory_) return memory_->index.empty() ? kErrIndex : index_.LoadBytes(memory_->index, table_, defs);
    return index_.Load(Sibling(IndexPathFor(path_)), table_, defs);
}

int Data4::Open(Code4& code, const std::filesystem::path& path) {
    // Close must come before path_ and memory_ change, because it may still save the previous
    // table's index to the place they name.
    Close();
    path_ = path;
    memory_ = nullptr;
    return Open(code);
}

int Data4::Open(Code4& code, MemoryTable& files) {
    Close();
    path_.clear();
    // Only the address is kept, so files must outlive the open table: Close may write the index
    // back into it.
    memory_ = &files;
    return Open(code);
}

// Opens the files path_ or memory_ names.
int Data4::Open(Code4& code) {
    // Set before OpenFiles, which reads accessMode through it. On failure it is null again, which
    // makes a later Close do nothing.
    code_ = &code;
    int rc = OpenFiles();
    if (rc != kSuccess) {
        table_.Close();
        memo_.Close();
        code_ = nullptr;
        code.error_ = rc;
        return rc;
    }
    code.Register(this);
    ClearPosition();
    // An index that cannot be loaded or rebuilt does not fail the open; the table is then used
    // without one.
    if (code.autoOpen) {
        std::vector<TagInfo> stored;
        if (LoadIndex(&stored) == kSuccess) {
            indexOpen_ = true;
            indexedCount_ = table_.RecCount();
        } else if (!stored.empty() && table_.Writable()) {
            // A stale index of ours is rebuilt from its own tag list.
            if (IndexCreate(stored) != kSuccess) {
                IndexClose();
                // The failed rebuild recorded an error, but the open itself succeeds.
                code.error_ = 0;
            }
        }
    }
    return kSuccess;
}

namespace {

std::vector<FieldDesc> Descriptions(const std::vector<Field4info>& fields) {
    std::vector<FieldDesc> descs;
    for (const auto& f : fields) {
        FieldDesc d;
        d.name = f.name;
        // Field names are stored in upper case; only ASCII letters are changed.
        for (char& c : d.name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        d.type = f.type;
        d.length = f.length;
        d.decimals = f.decimals;
        descs.push_back(d);
    }
    return descs;
}

bool HasMemo(const std::vector<FieldDesc>& descs) {
    return std::any_of(descs.begin(), descs.end(), [](const FieldDesc& d) { return d.type == 'M'; });
}

}  // namespace

// Makes the table file, then a memo file if a field has type 'M', then opens them and builds the
// index. With safety set, an existing table is refused rather than overwritten.
int Data4::Create(Code4& code, const std::filesystem::path& path, const std::vector<Field4info>& fields,
                  const std::vector<Tag4info>& tags) {
    Close();
    std::error_code ec;
    if (code.safety && std::filesystem::exists(path, ec)) return code.Result(kErrCreate);
    std::vector<FieldDesc> descs = Descriptions(fields);
    if (int rc = TableFile::Create(path, descs); rc != kSuccess) return code.Result(rc);
    if (HasMemo(descs))
        if (int rc = MemoFile::Create(MemoPathFor(path, MemoFile::Kind::Fpt), MemoFile::Kind::Fpt); rc != kSuccess)
            return code.Result(rc);
    // An index left from an earlier table of this name describes other records and must not be
    // found by a later open.
    std::filesystem::remove(IndexPathFor(path), ec);
    path_ = path;
    memory_ = nullptr;
    return Create(code, fields, tags);
}

int Data4::Create(Code4& code, MemoryTable& files, const std::vector<Field4info>& fields,
                  const std::vector<Tag4info>& tags) {
    Close();
    if (code.safety && !files.table.empty()) return code.Result(kErrCreate);
    std::vector<FieldDesc> descs = Descriptions(fields);
    // Built aside and moved over at the end, so a failure leaves the caller's files as they were.
    MemoryTable made;
    if (int rc = TableFile::NewTable(descs, made.table); rc != kSuccess) return code.Result(rc);
    if (HasMemo(descs))
        if (int rc = MemoFile::NewFile(MemoFile::Kind::Fpt, 64, made.memo); rc != kSuccess) return code.Result(rc);
    files = std::move(made);
    path_.clear();
    memory_ = &files;
    return Create(code, fields, tags);
}

// Opens the files just made and builds their index.
int Data4::Create(Code4& code, const std::vector<Field4info>&, const std::vector<Tag4info>& tags) {
    // No index exists yet, so Open is kept from looking for one. The setting is restored before
    // the result is tested, so it also comes back on failure.
    int saved = code.autoOpen;
    code.autoOpen = 0;
    int rc = Open(code);
    code.autoOpen = saved;
    if (rc != kSuccess) return rc;
    if (!tags.empty())
        if (int irc = IndexCreate(tags); irc != kSuccess) {
            // A table whose index could not be built is removed again, so no half-made table stays
            // behind.
            CloseAndRemove();
            return code.Result(irc);
        }
    return kSuccess;
}

// Writes what is still unsaved, closes everything and resets the object for another Open. A failed
// flush does not stop the closing; its error is returned at the end. Calling it with no table open
// does nothing.
int Data4::Close() {
    if (!code_) return kSuccess;
    int rc = FlushIfChanged();
    // Saving needs table_ and the path or memory, so it comes before any of them is let go.
    if (indexOpen_ && indexChanged_ && table_.Writable()) SaveIndex();
    Code4* code = code_;
    table_.Close();
    memo_.Close();
    IndexClose();
    // Takes the table off the Code4's list and out of the log's entries, so neither keeps a
    // pointer to a closed table.
    code->Unregister(this);
    code_ = nullptr;
    memory_ = nullptr;
    logging_ = false;
    lockedAll_ = false;
    pendingMemos_.clear();
    record_.clear();
    changed_ = appending_ = false;
    return rc < 0 ? rc : kSuccess;
}

int Data4::CloseAndRemove() {
    // The path, the memo kind and memory_ are copied now because Close resets or closes what they
    // come from.
    std::filesystem::path table = path_;
    bool hadMemo = memo_.IsOpen();
    MemoFile::Kind kind = memo_.GetKind();
    // With both flags cleared, Close does not write edits or an index into files that are about to
    // go.
    changed_ = false;
    indexChanged_ = false;
    MemoryTable* memory = memory_;
    Close();
    if (memory) {
        *memory = MemoryTable();
        return kSuccess;
    }
    std::error_code ec;
    bool ok = std::filesystem::remove(table, ec);
    if (hadMemo) std::filesystem::remove(Sibling(MemoPathFor(table, kind)), ec);
    std::filesystem::remove(Sibling(IndexPathFor(table)), ec);
    // Only the table file decides the result; a memo or index file that was not there is no error.
    return ok ? kSuccess : kErrRemove;
}

// Puts the position before the first record, which recno_ 0 stands for, and drops unsaved edits
// without writing them. In an empty table, bof_ and eof_ are both true.
void Data4::ClearPosition() {
    recno_ = 0;
    bof_ = true;
    eof_ = table_.RecCount() <= 0;
    record_ = table_.BlankRecord();
    pendingMemos_.clear();
    changed_ = appending_ = false;
}

// Makes recno the current record. It reads into a local first, so a failed read leaves the old
// record and position in place. Edits in record_ are overwritten, which is why the moving methods
// call FlushIfChanged beforehand.
int Data4::LoadRecord(int32_t recno) {
    std::string rec;
    if (int rc = table_.Read(recno, rec); rc != kSuccess) return Fail(rc);
    record_ = std::move(rec);
    // Flush later compares the file with this copy.
    loaded_ = record_;
    recno_ = recno;
    eof_ = bof_ = false;
    pendingMemos_.clear();
    changed_ = false;
    return kSuccess;
}

// Called before each move. A negative result stops the move.
int Data4::FlushIfChanged() {
    if (appending_) {
        // Moving away abandons a record that was started but not appended.
        appending_ = false;
        changed_ = false;
        pendingMemos_.clear();
        return kSuccess;
    }
    return changed_ ? Flush() : kSuccess;
}

// Goes to the first record: the first entry of the selected tag, or record 1 when no tag is
// selected.
int Data4::Top() {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    if (selected_) {
        if (selected_->Entries().empty()) {
            ClearPosition();
            // ClearPosition sets eof_ only for an empty table, but a tag can be empty while the
            // table has records.
            eof_ = true;
            return kEof;
        }
        return LoadRecord(selected_->Entries().front().recno);
    }
    if (table_.RecCount() <= 0) {
        ClearPosition();
        eof_ = true;
        return kEof;
    }
    return LoadRecord(1);
}

int Data4::Bottom() {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    if (selected_) {
        if (selected_->Entries().empty()) {
            ClearPosition();
            eof_ = true;
            return kEof;
        }
        return LoadRecord(selected_->Entries().back().recno);
    }
    int32_t n = table_.RecCount();
    if (n <= 0) {
        ClearPosition();
        eof_ = true;
        return kEof;
    }
    return LoadRecord(n);
}

// Success is reported as kBof. A following Skip(1) then lands on the first record.
int Data4::BeforeFirst() {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    ClearPosition();
    return kBof;
}

// Takes a physical record number, whatever tag is selected. Edits are flushed before the range is
// checked, so a number out of range still saves them and leaves the position alone.
int Data4::Go(int32_t recno) {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    if (recno < 1 || recno > table_.RecCount()) return Fail(kErrEntry);
    return LoadRecord(recno);
}

// Moves one entry in the selected tag's order; false when there is none that way or its record
// cannot be loaded. With entries (A,3), (B,1), (C,2) and record 1 current, forward loads record 2
// and backward loads record 3.
bool Data4::TagOrderNext(int direction) {
    const auto& entries = selected_->Entries();
    size_t at;
    // Before the first record, forward means the first entry; after the last one, below, backward
    // means the last entry.
    if (recno_ == 0) {
        if (direction < 0 || entries.empty()) return false;
        at = 0;
    } else if (eof_) {
        if (direction > 0 || entries.empty()) return false;
        at = entries.size() - 1;
    } else {
        // The place is found again from the current key at each step, so no stored index position
        // can go stale. The record number tells equal keys apart.
        KeyEntry here{selected_->Expression().KeyOf(record_), recno_};
        auto it = std::lower_bound(entries.begin(), entries.end(), here);
        size_t pos = static_cast<size_t>(it - entries.begin());
        bool exact = it != entries.end() && *it == here;
        if (direction > 0) {
            // If the record itself is not in the tag, pos is already the next entry and nothing is
            // stepped over.
            at = exact ? pos + 1 : pos;
            if (at >= entries.size()) return false;
        } else {
            if (pos == 0) return false;
            at = pos - 1;
        }
    }
    return LoadRecord(entries[at].recno) == kSuccess;
}

// Moves n records forward, or back when n is negative, and stops at either end; 0 only flushes. Of
// 10 records with 9 current, Skip(5) loads 10, then stops at 11 with a blank record and kEof. From
// record 2, Skip(-3) loads 1 and stays on it with bof_ set and kBof.
int Data4::Skip(int32_t n) {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    const int direction = n >= 0 ? 1 : -1;
    for (int32_t step = 0; step < (n >= 0 ? n : -static_cast<int64_t>(n)); ++step) {
        if (selected_) {
            if (!TagOrderNext(direction)) {
                if (direction > 0) {
                    recno_ = table_.RecCount() + 1;
                    record_ = table_.BlankRecord();
                    eof_ = true;
                    return kEof;
                }
                bof_ = true;
                return kBof;
            }
            continue;
        }
        int32_t count = table_.RecCount();
        int32_t target = (recno_ == 0 && direction > 0) ? 1 : recno_ + direction;
        if (target > count) {
            // The end position is one past the last record, so a step back from it reaches the
            // last one.
            recno_ = count + 1;
            record_ = table_.BlankRecord();
            pendingMemos_.clear();
            eof_ = true;
            return kEof;
        }
        if (target < 1) {
            bof_ = true;
            return kBof;
        }
        if (int rc = LoadRecord(target); rc != kSuccess) return rc;
    }
    return kSuccess;
}

// The first byte of a record is its deletion mark: '*' for deleted, a space for live. Setting the
// mark it already has does not count as a change, so no write follows. The new mark is stored with
// the next flush.
void Data4::SetDeletedMark(char mark) {
    if ((recno_ > 0 && !eof_) || appending_) {
        if (record_[0] != mark) {
            record_[0] = mark;
            changed_ = true;
        }
    }
}

// Starts a new record in memory; the file is not touched until Append. Unless blank is set, the
// current record serves as the template for the new one.
int Data4::AppendStart(bool blank) {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    if (!table_.Writable()) return WriteRefused();
    if (blank || recno_ <= 0 || eof_) record_ = table_.BlankRecord();
    // A copy of a deleted record starts out live.
    record_[0] = ' ';
    pendingMemos_.clear();
    appending_ = true;
    changed_ = true;
    return kSuccess;
}

// Stores the pending memos and puts their block numbers into record. Callers pass a copy of
// record_, so a failure halfway leaves the edit and its pending memos as they were.
int Data4::WritePendingMemos(std::string& record) {
    for (const auto& [field, bytes] : pendingMemos_) {
        if (!memo_.IsOpen()) return Fail(kErrMemoBlock);
        uint32_t block = 0;
        if (int rc = memo_.Write(bytes, block, MemoBlocks()); rc != kSuccess) return Fail(rc);
        if (!PutMemoBlock(record, FieldDescAt(field), block)) return Fail(kErrMemoBlock);
    }
    // Later reads and writes use the block list, so it has to include the blocks just written.
    AddMemoBlocks(record);
    return kSuccess;
}

// Writes the started record at the end of the table and makes it current. When an early step
// fails, or a unique key is taken, appending_ stays set and the record is kept, so the caller can
// change it and try again.
int Data4::Append() {
    if (!appending_) return Fail(kErrEntry);
    // The header lock is held from the check of the keys to the record's
    // write, so another program's append cannot slip in between.
    TableFile::HeaderLock lock(table_);
    if (!lock.Held()) return Fail(kErrLock);
    if (int rc = SharedWriteCheck(); rc != kSuccess) return rc;
    // Records from other programs go into the index first, so that indexedCount_ has no gap when
    // this record is added.
    IndexOthersAppends();
    if (int rc = CheckUnique(record_, 0, nullptr); rc != kSuccess) return rc;
    std::string rec = record_;
    if (int rc = WritePendingMemos(rec); rc != kSuccess) return rc;
    int32_t recno = 0;
    if (int rc = table_.Append(rec, recno); rc != kSuccess) return Fail(rc);
    // The log entry needs the record number, which is known only after the append. If logging
    // fails, the record is taken off again, so no change stays that could not be undone.
    if (logging_) {
        if (int rc = code_->LogRecord(this, kLogAppend, recno, std::string()); rc != kSuccess) {
            table_.Shrink(recno - 1);
            return rc;
        }
    }
    IndexInsert(rec, recno);
    // Counts this record as indexed; otherwise IndexOthersAppends would insert it a second time.
    indexedCount_ = std::max(indexedCount_, recno);
    appending_ = false;
    changed_ = false;
    pendingMemos_.clear();
    record_ = rec;
    loaded_ = rec;
    recno_ = recno;
    eof_ = bof_ = false;
    return kSuccess;
}

// Writes the edited current record, or hands a started one to Append. The header lock covers
// everything from reading the stored record to writing the new one. With no change or no current
// record, it succeeds without doing anything.
int Data4::Flush() {
    if (appending_) return Append();
    if (!changed_ || recno_ <= 0 || eof_) return kSuccess;
    if (!table_.Writable()) return WriteRefused();
    TableFile::HeaderLock lock(table_);
    if (!lock.Held()) return Fail(kErrLock);
    if (int rc = SharedWriteCheck(); rc != kSuccess) return rc;
    std::string before;
    if (int rc = table_.Read(recno_, before); rc != kSuccess) return Fail(rc);
    // Compare before writing: a record another program changed since it was
    // read here is not overwritten with this program's older picture of it.
    if (before != loaded_) {
        // The user's edits are replaced by the record as it now stands in the file, and
        // kErrChanged says so.
        LoadRecord(recno_);
        return Fail(kErrChanged);
    }
    std::string rec = record_;
    const int unique = CheckUnique(rec, recno_, &before);
    // A repeated key drops the edit and shows the stored record again. It is returned without
    // Fail, so no error is recorded in the Code4.
    if (unique == kUnique) {
        record_ = before;
        pendingMemos_.clear();
        changed_ = false;
        return kUnique;
    }
    if (unique < 0) return unique;
    if (int rc = WritePendingMemos(rec); rc != kSuccess) return rc;
    // The before-image is logged ahead of the write: if logging fails, the record in the file is
    // still the old one.
    if (logging_)
        if (int rc = code_->LogRecord(this, kLogWrite, recno_, before); rc != kSuccess) return rc;
    if (int rc = table_.Write(recno_, rec); rc != kSuccess) return Fail(rc);
    // Old keys can be found only by computing them from the old bytes, so before is used for
    // removal and rec for insertion.
    IndexRemove(before, recno_);
    IndexInsert(rec, recno_);
    record_ = rec;
    loaded_ = rec;
    pendingMemos_.clear();
    changed_ = false;
    return kSuccess;
}

// record must be the image the entries were made from, since its keys are what gets looked up and
// removed.
void Data4::IndexRemove(const std::string& record, int32_t recno) {
    if (!indexOpen_) return;
    for (auto& t : index_.Tags()) t.Remove(t.Expression().KeyOf(record), recno);
    indexChanged_ = true;
}

void Data4::IndexInsert(const std::string& record, int32_t recno) {
    if (!indexOpen_) return;
    for (auto& t : index_.Tags()) {
        std::string key = t.Expression().KeyOf(record);
        // A key the tag does not accept is passed over without an error; that record is then
        // missing from this tag but still in the table.
        if (t.CanInsert(key, recno) == kSuccess) t.Insert(key, recno);
    }
    // Close saves the index to its file or memory when this is set.
    indexChanged_ = true;
}

// Puts a logged before-image back. The present record is read first, because its keys must be
// taken out of the index before the old ones return.
int Data4::UndoWrite(int32_t recno, const std::string& before) {
    std::string now;
    if (int rc = table_.Read(recno, now); rc != kSuccess) return Fail(rc);
    if (int rc = table_.Write(recno, before); rc != kSuccess) return Fail(rc);
    // The restored record may point to memo blocks that the list does not hold.
    AddMemoBlocks(before);
    IndexRemove(now, recno);
    IndexInsert(before, recno);
    // If the undone record is current, the caller sees the restored bytes and any unsaved edits to
    // it are dropped.
    if (recno_ == recno) {
        record_ = before;
        loaded_ = before;
        pendingMemos_.clear();
        changed_ = false;
    }
    return kSuccess;
}

int Data4::UndoAppend(int32_t recno) {
    // Only the last record can be cut off, so appends have to be undone in reverse order: of 12
    // records, 12 goes first, then 11.
    if (recno != table_.RecCount()) return Fail(kErrTransLog);
    std::string now;
    // Read before the cut, while the bytes needed for the index keys still exist.
    if (int rc = table_.Read(recno, now); rc != kSuccess) return Fail(rc);
    if (int rc = table_.Shrink(recno - 1); rc != kSuccess) return Fail(rc);
    IndexRemove(now, recno);
    // Lowered so that a later record with this number is indexed again.
    indexedCount_ = std::min(indexedCount_, recno - 1);
    // This also covers the end position, which lies beyond the removed record.
    if (recno_ >= recno) ClearPosition();
    return kSuccess;
}

// Finds a field by name, ignoring case and trailing spaces; -1 when there is none.
int Data4::FieldIndex(const std::string& name) const {
    std::string wanted = name;
    while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    const auto& fields = table_.Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (os::EqualsNoCase(fields[i].name, wanted)) return static_cast<int>(i);
    return -1;
}

// Gets a memo's text, with one not yet written taking precedence over the stored one. Without a
// current record, or with block 0 in the field, the memo is empty and that counts as success.
int Data4::ReadMemo(int field, std::string& bytes) {
    bytes.clear();
    if (auto it = pendingMemos_.find(field); it != pendingMemos_.end()) {
        bytes = it->second;
        return kSuccess;
    }
    if (recno_ <= 0 || eof_) return kSuccess;
    uint32_t block = 0;
    if (!table_.MemoBlock(record_, FieldDescAt(field), block)) return Fail(kErrMemoBlock);
    if (block == 0) return kSuccess;
    if (!memo_.IsOpen()) return Fail(kErrMemoBlock);
    if (int rc = memo_.Read(block, bytes, NextMemoEntry(block)); rc != kSuccess) return Fail(rc);
    return kSuccess;
}

// Gives the block numbers that the records point to, sorted and without repeats. The first call
// scans the whole table; after that, AddMemoBlocks keeps the list up to date until OpenFiles
// resets it. Blocks that an edit no longer uses stay listed until then.
const std::vector<uint32_t>& Data4::MemoBlocks() {
    if (memoBlocksRead_) return memoBlocks_;
    memoBlocks_.clear();
    std::string rec;
    const int32_t count = table_.RecCount();
    for (int32_t r = 1; r <= count && table_.Read(r, rec) == kSuccess; ++r)
        for (const auto& f : table_.Fields()) {
            uint32_t block = 0;
            if (f.type == 'M' && table_.MemoBlock(rec, f, block) && block)
                memoBlocks_.push_back(block);
        }
    std::sort(memoBlocks_.begin(), memoBlocks_.end());
    memoBlocks_.erase(std::unique(memoBlocks_.begin(), memoBlocks_.end()), memoBlocks_.end());
    memoBlocksRead_ = true;
    return memoBlocks_;
}

void Data4::AddMemoBlocks(const std::string& record) {
    if (!memoBlocksRead_) return;  // the first use reads them all
    for (const auto& f : table_.Fields()) {
        uint32_t block = 0;
        if (f.type != 'M' || !table_.MemoBlock(record, f, block) || !block) continue;
        // Inserting in place keeps the list sorted for the binary searches: adding 12 to 8, 20
        // gives 8, 12, 20.
        auto at = std::lower_bound(memoBlocks_.begin(), memoBlocks_.end(), block);
        if (at == memoBlocks_.end() || *at != block) memoBlocks_.insert(at, block);
    }
}

// The first listed block after this one, or 0 for the last. With 8, 12, 20, block 12 gives 20 and
// block 20 gives 0. Memo reads pass it along as the start of the following entry.
uint32_t Data4::NextMemoEntry(uint32_t block) {
    const std::vector<uint32_t>& used = MemoBlocks();
    auto after = std::upper_bound(used.begin(), used.end(), block);
    return after == used.end() ? 0 : *after;
}

// Holds the text in memory until the record is flushed; a second call for the same field replaces
// the first. The block number in record_ does not change before then.
void Data4::SetMemo(int field, std::string bytes) {
    pendingMemos_[field] = std::move(bytes);
    changed_ = true;
}

// Locks the whole table, shared if it is read-only. Repeated calls do not nest: one Unlock
// releases it. A refusal returns kLocked without recording an error.
int Data4::LockAll() {
    if (lockedAll_) return kSuccess;
    if (!table_.Handle().Lock(kLockAll, 1, table_.Writable(), false)) return kLocked;
    lockedAll_ = true;
    return kSuccess;
}

int Data4::Unlock() {
    if (lockedAll_) table_.Handle().Unlock(kLockAll, 1);
    lockedAll_ = false;
    return kSuccess;
}

// Drops the records marked '*' and renumbers the rest; memos are compacted along with them.
int Data4::Pack() { return Rewrite(true); }

// Keeps all records and their numbers, and copies only the memos still in use.
int Data4::MemoCompress() { return Rewrite(false); }

// Builds new table and memo contents beside the old ones, swaps them in, reopens the table and
// rebuilds the index. Of 5 records with 2 and 4 dropped, 3 remain and old record 5 becomes 3.
// Success leaves the position before the first record, so callers must not rely on earlier record
// numbers.
int Data4::Rewrite(bool dropDeleted) {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    if (!table_.Writable()) return WriteRefused();
    // Before-images in the log point at the present memo blocks.
    if (code_->log_.References(this)) return Fail(kErrTransBusy);
    // The new files are renamed over the old ones: a program that still had
    // the old ones open would write into files no one reads any more. So the
    // table is taken exclusively, which fails while another program has it open.
    if (!exclusive_ && !table_.Handle().Lock(kLockOpen, 1, true, false)) return Fail(kErrLock);
    // Remembered so that the caller's own lock is still held afterwards, and a lock taken only for
    // this work is not.
    bool hadLock = lockedAll_;
    if (int rc = LockAll(); rc != kSuccess) {
        // Goes back to the shared lock held before, so other programs can open the table again.
        if (!exclusive_) table_.Handle().Lock(kLockOpen, 1, false, false);
        return rc;
    }
    // In memory the new files are built beside the old ones and take their place.
    std::filesystem::path tmpTable, memoPath, tmpMemo;
    if (!memory_) {
        tmpTable = path_.string() + ".new";
        memoPath = memo_.IsOpen() ? Sibling(MemoPathFor(path_, memo_.GetKind())) : std::filesystem::path();
        tmpMemo = memoPath.string() + ".new";
    }
    std::string newMemoBytes;
    std::error_code ec;
    // The way out for a failure during building: it removes the unfinished files and returns the
    // locks to their earlier state.
    auto cleanup = [&](int rc) {
        if (!tmpTable.empty()) std::filesystem::remove(tmpTable, ec);
        // Without a memo file, tmpMemo is just ".new", so memoPath is what has to be tested.
        if (!memoPath.empty()) std::filesystem::remove(tmpMemo, ec);
        if (!hadLock) Unlock();
        if (!exclusive_) table_.Handle().Lock(kLockOpen, 1, false, false);
        return Fail(rc);
    };

    // The header is copied whole, so field descriptions carry over; only the record count is
    // changed below.
    std::string header(static_cast<size_t>(table_.HeaderLength()), '\0');
    if (!table_.Handle().ReadAt(0, header.data(), header.size())) return cleanup(kErrRead);
    MemoFile newMemo;
    if (memory_ && memo_.IsOpen()) {
        // The new memo file keeps the kind and block size of the old one.
        if (MemoFile::NewFile(memo_.GetKind(), memo_.BlockSize(), newMemoBytes) != kSuccess ||
            newMemo.Open(newMemoBytes, memo_.GetKind(), true) != kSuccess)
            return cleanup(kErrCreate);
    } else if (!memoPath.empty()) {
        if (MemoFile::Create(tmpMemo, memo_.GetKind(), memo_.BlockSize()) != kSuccess ||
            newMemo.Open(tmpMemo, memo_.GetKind(), true) != kSuccess)
            return cleanup(kErrCreate);
    }
    std::string body;
    int32_t kept = 0;
    const int32_t count = table_.RecCount();
    std::string rec, bytes;
    for (int32_t r = 1; r <= count; ++r) {
        if (table_.Read(r, rec) != kSuccess) return cleanup(kErrRead);
        if (dropDeleted && rec[0] == '*') continue;
        if (newMemo.IsOpen()) {
            for (const auto& f : table_.Fields()) {
                // Each memo gets a new block number in the new file, so the record is changed
                // before it is copied.
                if (f.type != 'M') continue;
                uint32_t block = 0;
                // A memo that cannot be read is emptied rather than copied.
                if (!table_.MemoBlock(rec, f, block) || memo_.Read(block, bytes, NextMemoEntry(block)) != kSuccess)
                    bytes.clear();
                uint32_t nb = 0;
                if (newMemo.Write(bytes, nb) != kSuccess) return cleanup(kErrWrite);
                // A number wider than its field would shift every later record.
                if (!PutMemoBlock(rec, f, nb)) return cleanup(kErrMemoBlock);
            }
        }
        body += rec;
        ++kept;
    }
    // 0x1A is the dBASE end-of-file mark after the last record.
    body.push_back(0x1A);
    // The header holds the record count at byte 4 as a 32-bit little-endian number: 3 is stored as
    // 03 00 00 00.
    bytefield::PutLE<uint32_t>(header.data() + 4, static_cast<uint32_t>(kept));
    // Noted now, because newMemo is closed before the answer is used.
    const bool hadMemo = newMemo.IsOpen();
    if (memory_) {
        // The three are closed before the byte strings they were opened on are replaced or moved
        // from.
        newMemo.Close();
        table_.Close();
        memo_.Close();
        memory_->table = header + body;
        if (hadMemo) memory_->memo = std::move(newMemoBytes);
    } else {
        {
            // The file is written and synced in a scope of its own, before the rename gives it the
            // table's name.
            FileHandle out;
            if (!out.Open(tmpTable, true, true) || !out.WriteAt(0, header.data(), header.size()) ||
                !out.WriteAt(static_cast<int64_t>(header.size()), body.data(), body.size()) || !out.Sync())
                return cleanup(kErrWrite);
        }
        if (newMemo.IsOpen() && !newMemo.Handle().Sync()) return cleanup(kErrWrite);
        newMemo.Close();
        // The memo file goes first: its old blocks are no longer needed by the
        // new table, and the old table still reads the old file until its own
        // rename.
        if (!memoPath.empty()) {
            std::filesystem::rename(tmpMemo, memoPath, ec);
            if (ec) return cleanup(kErrWrite);
        }
        std::filesystem::rename(tmpTable, path_, ec);
        if (ec) return cleanup(kErrWrite);
    }

    // Only definitions and a name are kept: IndexCreate discards index_, and selected_ points into
    // it.
    std::vector<TagInfo> tags = indexOpen_ ? index_.Infos() : std::vector<TagInfo>();
    std::string selected = selected_ ? selected_->Info().name : std::string();
    table_.Close();
    memo_.Close();
    // The lock belonged to the handle just closed; if the caller held it, it is taken again on the
    // new file.
    lockedAll_ = false;
    if (int rc = OpenFiles(); rc != kSuccess) return Fail(rc);
    if (hadLock) LockAll();
    if (!tags.empty()) {
        // Record numbers may have changed, so the old entries are useless and the tags are built
        // anew.
        if (int rc = IndexCreate(tags); rc != kSuccess) return rc;
        if (!selected.empty()) Select(selected);
    }
    ClearPosition();
    return kSuccess;
}

int Data4::CreateMemoFile(const std::filesystem::path& tablePath) {
    return MemoFile::Create(MemoPathFor(tablePath, MemoFile::Kind::Fpt), MemoFile::Kind::Fpt);
}

int Data4::CreateMemoFile(MemoryTable& files) {
    // Built aside, so a failure leaves the existing memo bytes alone.
    std::string made;
    if (int rc = MemoFile::NewFile(MemoFile::Kind::Fpt, MemoFile::kDefaultBlockSize, made); rc != kSuccess) return rc;
    files.memo = std::move(made);
    return kSuccess;
}

int Data4::SaveIndex() {
    if (memory_) {
        memory_->index = index_.Bytes(table_);
        indexChanged_ = false;
        return kSuccess;
    }
    // The flag is cleared only after a successful save, so Close tries again after a failed one.
    // Sibling makes the save reuse an index file whose extension is in the other letter case.
    int rc = index_.Save(Sibling(IndexPathFor(path_)), table_);
    if (rc == kSuccess) indexChanged_ = false;
    return rc;
}

int Data4::IndexOpen() {
    if (!IsValid()) return kErrParameter;
    IndexClose();
    if (int rc = LoadIndex(nullptr); rc != kSuccess) {
        // Clears whatever a failed load may have left in the index.
        index_ = KeyIndex();
        return Fail(rc);
    }
    indexOpen_ = true;
    indexedCount_ = table_.RecCount();
    return kSuccess;
}

// Replaces the present index with one built from all records and saves it if the table can be
// written. Pending edits are flushed first, because the build reads from the table and not from
// record_.
int Data4::IndexCreate(const std::vector<Tag4info>& tags) {
    if (!IsValid()) return kErrParameter;
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    IndexClose();
    if (int rc = index_.Build(tags, table_); rc != kSuccess) {
        index_ = KeyIndex();
        return Fail(rc);
    }
    indexOpen_ = true;
    indexedCount_ = table_.RecCount();
    // Set ahead of the save, so the new index still counts as unsaved if that fails. For a
    // read-only table the index lives in memory only.
    indexChanged_ = true;
    if (table_.Writable())
        if (int rc = SaveIndex(); rc != kSuccess) return Fail(rc);
    return kSuccess;
}

// Discards the index without saving it; Close calls SaveIndex beforehand.
void Data4::IndexClose() {
    indexOpen_ = false;
    indexChanged_ = false;
    // selected_ points at a tag inside index_, so it must not outlive it.
    selected_ = nullptr;
    index_ = KeyIndex();
}

Tag4 Data4::TagByName(const std::string& name) { return Tag4(indexOpen_ ? index_.Find(name) : nullptr); }

Tag4::Tag4(Data4& data, const std::string& name) : tag_(data.TagByName(name).tag_) {}

// Chooses the tag that Top, Bottom, Skip and Seek follow; an empty name returns to record order.
// The current record does not move, and an unknown name leaves the earlier choice in place.
int Data4::Select(const std::string& tagName) {
    if (tagName.empty()) {
        selected_ = nullptr;
        return kSuccess;
    }
    Tag* t = indexOpen_ ? index_.Find(tagName) : nullptr;
    if (!t) return Fail(kErrTagName);
    selected_ = t;
    return kSuccess;
}

// Looks for the first entry that starts with key. With ADAMS, BAKER and CLARK, "BA" finds BAKER
// with kSuccess, "BB" stops on CLARK with kAfter, and "D" gives kEof and a blank record.
int Data4::Seek(const std::string& key) {
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    if (!selected_) return Fail(kErrTagName);
    // A key longer than the tag's keys is cut, since otherwise it could not match any of them.
    std::string k = key.substr(0, static_cast<size_t>(selected_->Expression().KeyLength()));
    const auto& entries = selected_->Entries();
    size_t at = selected_->LowerBound(k);
    if (at >= entries.size()) {
        recno_ = table_.RecCount() + 1;
        record_ = table_.BlankRecord();
        eof_ = true;
        return kEof;
    }
    int32_t recno = entries[at].recno;
    // Only the length of the given key is compared, which is what lets a partial key match.
    bool found = entries[at].key.compare(0, k.size(), k) == 0;
    if (int rc = LoadRecord(recno); rc != kSuccess) return rc;
    return found ? kSuccess : kAfter;
}

// Goes to the next entry that starts with key, or begins again with Seek when the current record
// does not match. With (BAKER,2), (BAKER,7), (CLARK,4) and record 2 current, "BAKER" gives record
// 7, then record 4 with kAfter, and a further call starts over at record 2.
int Data4::SeekNext(const std::string& key) {
    if (!selected_ || recno_ <= 0 || eof_) return Seek(key);
    if (int rc = FlushIfChanged(); rc < 0) return rc;
    std::string k = key.substr(0, static_cast<size_t>(selected_->Expression().KeyLength()));
    KeyEntry here{selected_->Expression().KeyOf(record_), recno_};
    if (here.key.compare(0, k.size(), k) != 0) return Seek(key);
    const auto& entries = selected_->Entries();
    // The first entry after the current key and record number, so equal keys are visited one by
    // one.
    size_t at = static_cast<size_t>(std::upper_bound(entries.begin(), entries.end(), here) - entries.begin());
    if (at >= entries.size()) {
        recno_ = table_.RecCount() + 1;
        record_ = table_.BlankRecord();
        eof_ = true;
        return kEof;
    }
    bool found = entries[at].key.compare(0, k.size(), k) == 0;
    if (int rc = LoadRecord(entries[at].recno); rc != kSuccess) return rc;
    return found ? kSuccess : kAfter;
}
