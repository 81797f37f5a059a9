/*
 * Holds the lookups and sorting of an in-memory volume and converts it to and from its
 * little-endian file form. SerializeVolume writes the fields through Writer, and ParseVolume reads
 * them through Reader in the same order, so a change to one layout needs the same change in the
 * other. Values stay as raw bytes in the records and are decoded only when Compare needs them.
 * Compare reads fixed-width values without looking at their size; for a parsed volume,
 * ParseVolume's width check guarantees that enough bytes are there.
 */
#include "platform/wince/volume.h"

#include <algorithm>
#include <set>

#include "classlib/base/bytefield.h"

namespace wince {

namespace {

constexpr std::string_view kMagic = "ORBCEVOL";
constexpr uint32_t kVersion = 1;

class Writer {
public:
    template <class T>
    void Put(T v)
    {
        char b[sizeof(T)];
        bytefield::PutLE(b, v);
        out_.append(b, sizeof b);
    }
    void Bytes(std::string_view b) { out_ += b; }
    // Moves the buffer out, so this must be the last call on a Writer.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <class T>
    bool Get(T& v)
    {
        // pos_ never passes the end of in_, so the subtraction cannot wrap, whereas adding an
        // untrusted length to pos_ could. On failure neither pos_ nor the output changes.
        if (in_.size() - pos_ < sizeof(T))
            return false;
        v = bytefield::GetLE<T>(in_.data() + pos_);
        pos_ += sizeof(T);
        return true;
    }
    bool Bytes(size_t n, std::string& out)
    {
        if (in_.size() - pos_ < n)
            return false;
        out.assign(in_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    size_t Left() const { return in_.size() - pos_; }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

std::u16string TextOf(std::string_view le)
{
    // Rounds down: an odd last byte would be dropped. ParseVolume refuses texts of odd length
    // before they get here.
    std::u16string s(le.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = bytefield::GetLE<char16_t>(le.data() + 2 * i);
    return s;
}

// Folds ASCII letters only: 'A' (65) becomes 'a' (97), while an accented capital stays as it is
// and so remains distinct from its small form.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

template <class T>
int Cmp(T a, T b)
{
    // Compares instead of subtracting, because a difference can overflow or wrap: with uint32_t, 0
    // - 1 would look like a large positive number.
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = "The device volume is damaged: " + why + ".";
    return false;
}

}  // namespace

// ParseVolume accepts only these types. A new type belongs here, in FixedWidth if its width is
// fixed, and in Compare if plain byte order does not suit it.
bool IsKnownType(uint16_t type)
{
    switch (type) {
    case CEVT_I2:
    case CEVT_I4:
    case CEVT_UI2:
    case CEVT_UI4:
    case CEVT_LPWSTR:
    case CEVT_FILETIME:
    case CEVT_BLOB:
        return true;
    default:
        return false;
    }
}

size_t FixedWidth(uint16_t type)
{
    switch (type) {
    case CEVT_I2:
    case CEVT_UI2:
        return 2;
    case CEVT_I4:
    case CEVT_UI4:
        return 4;
    case CEVT_FILETIME:
        return 8;
    // Unknown types also give 0, so a result of 0 alone does not show that a type is valid;
    // ParseVolume asks IsKnownType as well.
    default:
        return 0;
    }
}

// Matches the whole id, type included, so property 2 as CEVT_I2 is not found under property 2 as
// CEVT_UI2. The pointer goes into `props` and dangles once that vector reallocates.
const StoredProp* StoredRecord::Find(CEPROPID id) const
{
    for (const StoredProp& p : props)
        if (p.id == id)
            return &p;
    return nullptr;
}

const SortSpec* StoredDatabase::FindSort(CEPROPID sortProp) const
{
    for (const SortSpec& s : sorts)
        if (s.propid == sortProp)
            return &s;
    return nullptr;
}

int StoredDatabase::Compare(const SortSpec& spec, std::string_view a, std::string_view b)
{
    // The type decides how the same bytes are read: FF FF is -1 as CEVT_I2 but 65535 as CEVT_UI2.
    // Both values must have at least the width of the type.
    switch (TypeOfProp(spec.propid)) {
    case CEVT_I2:
        return Cmp(bytefield::GetLE<int16_t>(a.data()), bytefield::GetLE<int16_t>(b.data()));
    case CEVT_UI2:
        return Cmp(bytefield::GetLE<uint16_t>(a.data()), bytefield::GetLE<uint16_t>(b.data()));
    case CEVT_I4:
        return Cmp(bytefield::GetLE<int32_t>(a.data()), bytefield::GetLE<int32_t>(b.data()));
    case CEVT_UI4:
        return Cmp(bytefield::GetLE<uint32_t>(a.data()), bytefield::GetLE<uint32_t>(b.data()));
    case CEVT_FILETIME:
        return Cmp(bytefield::GetLE<uint64_t>(a.data()), bytefield::GetLE<uint64_t>(b.data()));
    case CEVT_LPWSTR: {
        std::u16string x = TextOf(a), y = TextOf(b);
        if (spec.flags & CEDB_SORT_CASEINSENSITIVE) {
            std::transform(x.begin(), x.end(), x.begin(), Fold);
            std::transform(y.begin(), y.end(), y.begin(), Fold);
        }
        // Orders by UTF-16 code unit, not by language rules: "B" (0x42) comes before "a" (0x61)
        // unless case is folded.
        return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
    }
    default:
        // Blobs compare byte by byte as unsigned values, and a blob that is a prefix of another
        // comes first.
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
}

std::vector<size_t> StoredDatabase::Order(CEPROPID sortProp) const
{
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const SortSpec* spec = FindSort(sortProp);
    // With no sort declared on this property, the result is the order of creation rather than an
    // error.
    if (!spec)
        return order;
    const bool unknownFirst = spec->flags & CEDB_SORT_UNKNOWNFIRST;
    const bool descending = spec->flags & CEDB_SORT_DESCENDING;
    // Sorts indexes, so the records stay in place. For the keys 3, none, 2, 1 the ascending result
    // is {3, 2, 0, 1}. The sort must be stable for equal keys to keep their order of creation.
    std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) {
        const StoredProp* a = records[i].Find(sortProp);
        const StoredProp* b = records[j].Find(sortProp);
        // A missing property is placed by unknownFirst alone, whatever the direction. Two records
        // that both lack it count as equal.
        if (!a || !b)
            return a && !b ? !unknownFirst : (!a && b ? unknownFirst : false);
        const int c = Compare(*spec, a->bytes, b->bytes);
        // Descending tests c > 0 and not "not less", because the comparator must return false for
        // equal keys; std::stable_sort requires a strict ordering.
        return descending ? c > 0 : c < 0;
    });
    return order;
}

// The pointer refers to an element of `databases`, so adding or removing databases can invalidate
// it.
StoredDatabase* VolumeImage::FindDatabase(CEOID oid)
{
    for (StoredDatabase& d : databases)
        if (d.oid == oid)
            return &d;
    return nullptr;
}

// The match is exact, case included. If two databases share a name, the first one stored is
// returned.
StoredDatabase* VolumeImage::FindDatabaseByName(std::u16string_view name)
{
    for (StoredDatabase& d : databases)
        if (d.name == name)
            return &d;
    return nullptr;
}

std::string SerializeVolume(const VolumeImage& image)
{
    Writer w;
    w.Bytes(kMagic);
    w.Put<uint32_t>(kVersion);
    w.Put<uint32_t>(image.nextOid);
    w.Put<uint32_t>(static_cast<uint32_t>(image.databases.size()));
    for (const StoredDatabase& d : image.databases) {
        w.Put<uint32_t>(d.oid);
        w.Put<uint32_t>(d.type);
        w.Put<uint32_t>(d.flags);
        // The name, sort and property counts take 16 bits each, so the caller must keep them at
        // 65535 or below. The name length counts UTF-16 units, not bytes.
        w.Put<uint16_t>(static_cast<uint16_t>(d.name.size()));
        for (char16_t c : d.name)
            w.Put<uint16_t>(c);
        w.Put<uint16_t>(static_cast<uint16_t>(d.sorts.size()));
        for (const SortSpec& s : d.sorts) {
            w.Put<uint32_t>(s.propid);
            w.Put<uint32_t>(s.flags);
        }
        w.Put<uint32_t>(static_cast<uint32_t>(d.records.size()));
        for (const StoredRecord& r : d.records) {
            w.Put<uint32_t>(r.oid);
            w.Put<uint16_t>(static_cast<uint16_t>(r.props.size()));
            for (const StoredProp& p : r.props) {
                w.Put<uint32_t>(p.id);
                w.Put<uint32_t>(static_cast<uint32_t>(p.bytes.size()));
                w.Bytes(p.bytes);
            }
        }
    }
    return w.Take();
}

std::optional<VolumeImage> ParseVolume(std::string_view bytes, std::string* error)
{
    Reader r(bytes);
    std::string magic;
    uint32_t version = 0, count = 0;
    VolumeImage image;
    if (!r.Bytes(kMagic.size(), magic) || magic != kMagic) {
        Fail(error, "it does not start with the volume signature");
        return std::nullopt;
    }
    if (!r.Get(version) || version != kVersion) {
        Fail(error, "its format version is not 1");
        return std::nullopt;
    }
    if (!r.Get(image.nextOid) || !r.Get(count)) {
        Fail(error, "its header is cut short");
        return std::nullopt;
    }
    std::set<CEOID> oids;
    // Databases and records share one set of ids. An id must also lie below nextOid, or NewOid()
    // could later hand it out again: with nextOid 6, ids 1 to 5 are accepted once each, and 0 and
    // 6 are refused.
    auto newOid = [&](CEOID oid) { return oid != 0 && oid < image.nextOid && oids.insert(oid).second; };
    // Each database takes at least 20 bytes: a count beyond that is a lie.
    if (count > r.Left() / 20) {
        Fail(error, "its database count exceeds its size");
        return std::nullopt;
    }
    for (uint32_t i = 0; i < count; ++i) {
        StoredDatabase d;
        uint16_t nameLength = 0, sortCount = 0;
        uint32_t recordCount = 0;
        std::string name;
        // The order matters, since each read moves the reader on. A sort takes 8 bytes, so
        // checking sortCount here means that the reads in the sort loop below cannot run out of
        // bytes.
        if (!r.Get(d.oid) || !r.Get(d.type) || !r.Get(d.flags) || !r.Get(nameLength) ||
            !r.Bytes(2u * nameLength, name) || !r.Get(sortCount) || sortCount > r.Left() / 8) {
            Fail(error, "a database header is cut short");
            return std::nullopt;
        }
        if (!newOid(d.oid)) {
            Fail(error, "a database's object id is repeated or out of range");
            return std::nullopt;
        }
        d.name = TextOf(name);
        for (uint16_t s = 0; s < sortCount; ++s) {
            SortSpec spec;
            r.Get(spec.propid);
            r.Get(spec.flags);
            d.sorts.push_back(spec);
        }
        // The smallest record is 6 bytes: a 4-byte id and a 2-byte count of zero properties.
        if (!r.Get(recordCount) || recordCount > r.Left() / 6) {
            Fail(error, "a record count exceeds the size");
            return std::nullopt;
        }
        for (uint32_t k = 0; k < recordCount; ++k) {
            StoredRecord rec;
            uint16_t propCount = 0;
            // A property takes at least 8 bytes, its id and its length, as its value may be empty.
            if (!r.Get(rec.oid) || !r.Get(propCount) || propCount > r.Left() / 8) {
                Fail(error, "a record header is cut short");
                return std::nullopt;
            }
            if (!newOid(rec.oid)) {
                Fail(error, "a record's object id is repeated or out of range");
                return std::nullopt;
            }
            for (uint16_t p = 0; p < propCount; ++p) {
                StoredProp prop;
                uint32_t length = 0;
                if (!r.Get(prop.id) || !r.Get(length) || length > r.Left() || !r.Bytes(length, prop.bytes)) {
                    Fail(error, "a property is longer than the bytes left");
                    return std::nullopt;
                }
                const uint16_t type = TypeOfProp(prop.id);
                const size_t fixed = FixedWidth(type);
                // A CEVT_UI2 value must be exactly 2 bytes long. Texts need an even length, and no
                // value may exceed 65535 bytes, so the longest text is 65534 bytes. Compare
                // depends on the fixed widths checked here.
                if (!IsKnownType(type) || (fixed && length != fixed) ||
                    (type == CEVT_LPWSTR && length % 2) || length > 0xFFFF) {
                    Fail(error, "a property's type or length is not valid");
                    return std::nullopt;
                }
                // Find returns the first match, so a second property with the same id could never
                // be reached.
                if (rec.Find(prop.id)) {
                    Fail(error, "a record holds one property twice");
                    return std::nullopt;
                }
                rec.props.push_back(std::move(prop));
            }
            d.records.push_back(std::move(rec));
        }
        image.databases.push_back(std::move(d));
    }
    // Leftover bytes would be lost when the volume is written again; refusing them means an
    // accepted file serializes back to the same bytes.
    if (r.Left()) {
        Fail(error, "bytes follow the last database");
        return std::nullopt;
    }
    return image;
}

}  // namespace wince
