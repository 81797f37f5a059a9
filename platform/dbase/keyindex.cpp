/*
 * Keeps one sorted key list per tag in memory and turns the set into bytes and back. Build defines
 * the tags, reads the table once and sorts each list. LoadBytes parses stored bytes, then runs
 * Build and compares, so the entries in use come from the table and the stored ones serve only as
 * a check. LoadBytes must read the fields in the order and widths Bytes writes them, so the two
 * change together. The searches in Tag need entries sorted by key, then record number.
 */
#include "platform/dbase/keyindex.h"

#include <algorithm>
#include <cctype>

#include "classlib/base/bytefield.h"
#include "platform/dbase/results.h"
#include "platform/os/atomicfile.h"
#include "platform/os/textcase.h"

namespace dbase {

using bytefield::GetLE;
using bytefield::PutLE;

namespace {

// Not a C string: there is no closing NUL, so each use gives the length 8 itself.
constexpr char kMagic[8] = {'O', 'R', 'B', 'I', 'D', 'X', 0x1A, 0x01};

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// Only a to z change, whatever the locale. Other bytes stay as they are, so the same record gives
// the same key on every machine.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Bounded reader over the stored index bytes.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool Get(void* into, size_t n) {
        // Compares with what is left instead of adding at_ + n, which could wrap. at_ never passes
        // the size, so the subtraction cannot wrap either.
        if (n > b_.size() - at_) return false;
        std::copy_n(b_.data() + at_, n, static_cast<char*>(into));
        at_ += n;
        return true;
    }
    template <class T>
    bool Num(T& v) {
        unsigned char raw[sizeof(T)];
        if (!Get(raw, sizeof raw)) return false;
        v = GetLE<T>(raw);
        return true;
    }
    bool Text(std::string& s) {
        uint16_t n = 0;
        if (!Num(n) || n > b_.size() - at_) return false;
        s.assign(b_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool AtEnd() const { return at_ == b_.size(); }
    size_t Left() const { return b_.size() - at_; }

private:
    std::string_view b_;
    size_t at_ = 0;
};

template <class T>
void PutNum(std::string& out, T v) {
    unsigned char raw[sizeof(T)];
    PutLE<T>(raw, v);
    out.append(reinterpret_cast<char*>(raw), sizeof raw);
}

void PutText(std::string& out, const std::string& s) {
    PutNum<uint16_t>(out, static_cast<uint16_t>(s.size()));
    out += s;
}

}  // namespace

std::filesystem::path IndexPathFor(const std::filesystem::path& table) {
    std::string ext = table.extension().string();
    // The first letter after the dot decides: "a.dbf" gives "a.oix", "a.DBF" gives "a.OIX", and a
    // table without extension gets upper case.
    bool lower = ext.size() > 1 && std::islower(static_cast<unsigned char>(ext[1]));
    std::filesystem::path p = table;
    p.replace_extension(lower ? ".oix" : ".OIX");
    return p;
}

int KeyExpression::Parse(const std::string& expression, const std::vector<FieldDesc>& fields) {
    std::string e = Upper(Trimmed(expression));
    upper_ = false;
    // "UPPER(" and ")" take 7 characters, so a longer text has something between them.
    // "UPPER(NAME)" has 11, and substr(6, 4) leaves "NAME".
    if (e.rfind("UPPER(", 0) == 0 && e.size() > 7 && e.back() == ')') {
        upper_ = true;
        e = Trimmed(e.substr(6, e.size() - 7));
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        // A memo field is refused because its record bytes refer to the memo file and do not hold
        // the text.
        if (os::EqualsNoCase(fields[i].name, e) && fields[i].type != 'M') {
            field_ = static_cast<int>(i);
            offset_ = fields[i].offset;
            length_ = fields[i].length;
            return kSuccess;
        }
    }
    return kErrExpression;
}

std::string KeyExpression::KeyOf(const std::string& record) const {
    // The record must reach at least to offset_, or substr throws. Trailing blanks stay in the
    // key, so full records give keys of one length within a tag.
    std::string key = record.substr(static_cast<size_t>(offset_), static_cast<size_t>(length_));
    return upper_ ? Upper(std::move(key)) : key;
}

int Tag::Define(const TagInfo& info, const std::vector<FieldDesc>& fields) {
    if (info.name.empty() || info.name.size() > 10) return kErrTagName;
    if (!Trimmed(info.filter).empty()) return kErrExpression;  // no table of ours uses a filter
    info_ = info;
    // Only the name is put in upper case. The expression stays as given, and Bytes stores it that
    // way.
    info_.name = Upper(info.name);
    entries_.clear();
    return expr_.Parse(info.expression, fields);
}

size_t Tag::LowerBound(const std::string& key) const {
    // Record numbers start at 1, so 0 sorts before every real entry of the key. With (A,1), (A,3),
    // (B,2), key A gives 0 and key B gives 2.
    return static_cast<size_t>(std::lower_bound(entries_.begin(), entries_.end(), KeyEntry{key, 0}) -
                               entries_.begin());
}

int Tag::CanInsert(const std::string& key, int32_t recno) const {
    if (info_.unique == 0) return kSuccess;
    size_t at = LowerBound(key);
    // A record may meet its own key again, as when it is rewritten unchanged. Looking at one entry
    // is enough while a unique tag holds each key once.
    if (at < entries_.size() && entries_[at].key == key && entries_[at].recno != recno) return kUnique;
    return kSuccess;
}

void Tag::Insert(const std::string& key, int32_t recno) {
    KeyEntry e{key, recno};
    // std::move only casts here, so lower_bound still sees the whole entry whichever argument is
    // evaluated first. Uniqueness is not checked: ask CanInsert before.
    entries_.insert(std::lower_bound(entries_.begin(), entries_.end(), e), std::move(e));
}

void Tag::Remove(const std::string& key, int32_t recno) {
    KeyEntry e{key, recno};
    auto it = std::lower_bound(entries_.begin(), entries_.end(), e);
    // A pair that is not there is no error: a unique tag has no entry for a record whose key it
    // refused.
    if (it != entries_.end() && *it == e) entries_.erase(it);
}

int KeyIndex::Build(const std::vector<TagInfo>& tags, const TableFile& table) {
    // The old tags go first, so a failed Build does not bring them back. If a record cannot be
    // read, the new tags stay defined but empty.
    tags_.clear();
    for (const auto& info : tags) {
        Tag t;
        if (int rc = t.Define(info, table.Fields()); rc != kSuccess) return rc;
        tags_.push_back(std::move(t));
    }
    int32_t count = table.RecCount();
    // A negative count would turn into a huge size in the reserve below.
    if (count < 0) return kErrData;
    std::vector<std::vector<KeyEntry>> lists(tags_.size());
    for (auto& l : lists) l.reserve(static_cast<size_t>(count));
    std::string record;
    for (int32_t r = 1; r <= count; ++r) {
        if (int rc = table.Read(r, record); rc != kSuccess) return rc;
        for (size_t t = 0; t < tags_.size(); ++t)
            lists[t].push_back({tags_[t].Expression().KeyOf(record), r});
    }
    for (size_t t = 0; t < tags_.size(); ++t) {
        auto& l = lists[t];
        // Sorting must come before std::unique, which only drops neighbours. Equal keys stand in
        // record order, so PARIS in records 1 and 2 keeps record 1.
        std::sort(l.begin(), l.end());
        // A unique tag keeps the first record of each key, as it would have
        // refused the later ones.
        if (tags_[t].Info().unique != 0)
            l.erase(std::unique(l.begin(), l.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; }),
                    l.end());
        tags_[t].SetEntries(std::move(l));
    }
    return kSuccess;
}

int KeyIndex::Load(const std::filesystem::path& path, const TableFile& table, std::vector<TagInfo>* defs) {
    auto bytes = os::ReadWholeFile(path);
    if (!bytes) return kErrIndex;
    return LoadBytes(*bytes, table, defs);
}

int KeyIndex::LoadBytes(std::string_view bytes, const TableFile& table, std::vector<TagInfo>* defs) {
    Reader in(bytes);
    char magic[8];
    uint32_t count = 0, recordLength = 0;
    uint16_t tagCount = 0;
    if (!in.Get(magic, 8) || !std::equal(magic, magic + 8, kMagic) || !in.Num(count) || !in.Num(recordLength) ||
        !in.Num(tagCount) || tagCount > 47)
        return kErrIndex;
    std::vector<TagInfo> infos;
    std::vector<std::vector<KeyEntry>> stored;
    for (uint16_t t = 0; t < tagCount; ++t) {
        TagInfo info;
        int16_t unique = 0;
        uint16_t keyLength = 0;
        uint32_t entries = 0;
        if (!in.Text(info.name) || !in.Text(info.expression) || !in.Text(info.filter) || !in.Num(unique) ||
            !in.Num(keyLength) || !in.Num(entries))
            return kErrIndex;
        info.unique = unique;
        infos.push_back(info);
        // Checked before the list is allocated, so a false count cannot claim more memory than the
        // bytes justify. The 4 is the record number: 3 entries with 8-byte keys need 36 bytes. The
        // product is 64-bit, so it cannot wrap.
        if (static_cast<uint64_t>(entries) * (keyLength + 4u) > in.Left()) return kErrIndex;
        std::vector<KeyEntry> list(entries);
        for (auto& e : list) {
            e.key.resize(keyLength);
            int32_t recno = 0;
            if (!in.Get(e.key.data(), keyLength) || !in.Num(recno)) return kErrIndex;
            e.recno = recno;
        }
        stored.push_back(std::move(list));
    }
    if (!in.AtEnd()) return kErrIndex;
    // Set once all bytes parse but before the table is compared, so a stale index still yields its
    // definitions. On an earlier failure the caller's list is left untouched.
    if (defs) *defs = infos;
    if (static_cast<int32_t>(count) != table.RecCount() ||
        static_cast<int>(recordLength) != table.RecordLength())
        return kErrIndex;
    // kErrData passes through because it concerns the table, which a rebuild of the index would
    // not cure.
    if (int rc = Build(infos, table); rc != kSuccess) return rc == kErrData ? rc : kErrIndex;
    // Build made one tag per definition, so stored has the same count. After a mismatch tags_
    // holds the freshly built tags, although an error is returned.
    for (size_t t = 0; t < tags_.size(); ++t)
        if (tags_[t].Entries() != stored[t]) return kErrIndex;
    return kSuccess;
}

int KeyIndex::Save(const std::filesystem::path& path, const TableFile& table) const {
    return os::SaveFileAtomically(path, Bytes(table)) ? kSuccess : kErrWrite;
}

std::string KeyIndex::Bytes(const TableFile& table) const {
    std::string out(kMagic, 8);
    PutNum<uint32_t>(out, static_cast<uint32_t>(table.RecCount()));
    PutNum<uint32_t>(out, static_cast<uint32_t>(table.RecordLength()));
    PutNum<uint16_t>(out, static_cast<uint16_t>(tags_.size()));
    for (const auto& t : tags_) {
        PutText(out, t.Info().name);
        PutText(out, t.Info().expression);
        PutText(out, t.Info().filter);
        PutNum<int16_t>(out, static_cast<int16_t>(t.Info().unique));
        PutNum<uint16_t>(out, static_cast<uint16_t>(t.Expression().KeyLength()));
        PutNum<uint32_t>(out, static_cast<uint32_t>(t.Entries().size()));
        for (const auto& e : t.Entries()) {
            // Keys carry no length of their own. Each must have exactly the KeyLength written
            // above, or the reader loses its place.
            out += e.key;
            PutNum<int32_t>(out, e.recno);
        }
    }
    return out;
}

// The pointer goes into tags_, so a later Build or Load makes it invalid.
Tag* KeyIndex::Find(const std::string& name) {
    for (auto& t : tags_)
        if (os::EqualsNoCase(t.Info().name, name)) return &t;
    return nullptr;
}

// Returns copies, so the result can be handed to Build on the same index, which clears tags_
// before it reads its argument.
std::vector<TagInfo> KeyIndex::Infos() const {
    std::vector<TagInfo> out;
    for (const auto& t : tags_) out.push_back(t.Info());
    return out;
}

}  // namespace dbase
