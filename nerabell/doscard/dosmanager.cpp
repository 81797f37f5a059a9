/*
 * Copies files between the PC and a FAT formatted memory card, and lists, deletes, renames and
 * formats there. Requests look up a directory entry in current_, turn it into a CardFileHandle,
 * and move data through image_, whose cache reaches the card with FlushAll. A handle's position is
 * mapped to a block by BlockAt and ClusterAt, which follow or extend the chain in fat_. New sizes
 * and first clusters exist only in the handle until CloseFile puts them into the entry. Copying to
 * the card, deleting and renaming first need SoundForWriting, because they free and reuse clusters
 * on the word of the table.
 */
#include "nerabell/doscard/dosmanager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/doscard/cardcheck.h"
#include "nerabell/doscard/shortname.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/texts.h"
#include "nerabell/objects/warning.h"
#include "platform/com/bstr.h"
#include "platform/os/stagedfile.h"

namespace doscard {

using nerabell::DeviceFileEntry;
using nerabell::LocalFileRecord;

namespace {

constexpr size_t kEntrySize = 32;
// Four blocks of 256 bytes, so a copy that starts at position 0 moves whole blocks until its last
// piece.
constexpr uint32_t kPiece = 1024;
constexpr uint32_t kNotFound = 0xFFFF;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrLongName = 0x0F;

// These number the texts for LoadText and TextWith, not the error ids set beside them: CopyFiles,
// for example, pairs kTextNotCrd with kErrNotCopied.
constexpr uint32_t kTextUploadFailed = 257;
constexpr uint32_t kTextNotCrd = 260;
constexpr uint32_t kTextOutputFile = 262;
constexpr uint32_t kTextNoEntry = 263;
constexpr uint32_t kTextNotFound = 2086;
constexpr uint32_t kTextProtectError = 3026;
constexpr uint32_t kTextCardFull = 2008;

// Card fields are little-endian and are put together byte by byte, so neither the PC's byte order
// nor the alignment of p matters: the bytes 34 12 give 0x1234.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Changes ASCII letters only, whatever the locale; all other bytes stay as they are.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }


// A character a short name may hold.
bool ShortNameChar(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
    // first test. That test also keeps the zero byte from strchr, which would find it as the end
    // of the list.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7F && std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

// Splits a short name into its name and extension; false when it is not a
// valid one ("", ".", "..", a part too long, a forbidden character).
bool SplitShortName(const std::string& shortName, std::string* name, std::string* ext) {
    // Splitting at the first dot leaves a second one in the extension, where ShortNameChar rejects
    // it: "A.B.C" gives "A" and "B.C", and fails.
    const size_t dot = shortName.find('.');
    *name = shortName.substr(0, dot);
    *ext = dot == std::string::npos ? std::string() : shortName.substr(dot + 1);
    if (name->empty() || name->size() > 8 || ext->size() > 3)
        return false;
    return std::all_of(name->begin(), name->end(), ShortNameChar) &&
           std::all_of(ext->begin(), ext->end(), ShortNameChar);
}

// The card's short name (its bytes) of a PC path or a name as shown; none
// when a character has no byte on the card.
std::optional<std::string> CardShortName(const std::string& path) {
    // The folders are cut off before the conversion, so a PC folder whose name has no bytes on the
    // card does not spoil the file's name.
    const size_t slash = path.find_last_of("/\\");
    const auto bytes = CardBytes(slash == std::string::npos ? path : path.substr(slash + 1));
    if (!bytes)
        return std::nullopt;
    return DOSCardManager::ShortName(*bytes);
}


}  // namespace

// Packs local time into the FAT format: 7 bits of year from 1980, 4 of month and 5 of day, then 5
// of hour, 6 of minute and 5 of seconds in steps of two. 15 March 2024 gives 44, 3 and 15, which
// is 0x586F; 13:45:30 gives 0x6DAF. The year is clamped to 1980 to 2107 because its 7 bits would
// otherwise run over.
void DosDateTime(int64_t unixTime, uint16_t* date, uint16_t* time) {
    const auto t = static_cast<std::time_t>(unixTime);
    std::tm local{};
    localtime_r(&t, &local);
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    *date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// When the port does not open, the constructor leaves without device_, image_ or fat_. The methods
// that work on the card test for that before they start.
DOSCardManager::DOSCardManager(const nerabell::SerialSettings* settings, IPrompt* prompt, const DeviceMaker& make)
    : CommBase(settings) {
    SetPrompt(prompt);
    SetErrorId(kStatusNotOpen);
    if (!OpenPort())
        return;
    SetErrorId(0);
    device_ = make(Port(), prompt);
    Setup();
}

// Runs on a device the caller supplies and opens no port of its own.
DOSCardManager::DOSCardManager(std::unique_ptr<BlockDevice> device, IPrompt* prompt)
    : CommBase(nullptr), device_(std::move(device)) {
    SetPrompt(prompt);
    SetErrorId(0);
    Setup();
}

// The order follows the dependencies: image_ works on device_, fat_ on image_, and OpenRoot needs
// the geometry that Init looks for. On a card without a geometry current_ stays null.
void DOSCardManager::Setup() {
    if (!device_) {
        ReportError(nullptr, 2000);
        return;
    }
    // The callback captures this, so errors raised inside the image end up in this object's error
    // text and id.
    image_ = std::make_unique<DWQ2DOS>(*device_, [this](const char* text, int32_t code) { ReportError(text, code); });
    image_->Init();
    fat_ = std::make_unique<FAT>(*image_);
    current_ = OpenRoot();
}

// Takes the objects down in the reverse order of Setup. current_ is dropped without CloseFile, so
// its entry is not touched.
DOSCardManager::~DOSCardManager() {
    current_.reset();
    fat_.reset();
    image_.reset();  // writes the cache back, while the port is still open
    device_.reset();
}

// With a text, that text is stored; without one, the code itself goes to StoreError. The error id
// becomes the code either way.
void DOSCardManager::ReportError(const char* text, int32_t code) {
    if (text)
        StoreError(text);
    else
        StoreError(code);
    SetErrorId(code);
}

void DOSCardManager::Damaged() { ReportError(nullptr, kErrDamaged); }

// Runs the whole check again on each call, so its cost grows with the files and folders on the
// card. When a read fails, FindDamage gives none, so the error state is asked first; otherwise an
// unreadable card would pass as sound.
bool DOSCardManager::SoundForWriting() {
    const auto damage = FindDamage(*image_, *fat_);
    if (image_->ErrorState())
        return false;
    if (!damage)
        return true;
    // Nothing is written: freeing or reusing a cluster another chain still
    // holds would cost that file its data.
    const std::string text = "The card's file system is damaged: " + *damage +
                             ". Nothing was written to the card. Copy off the files that can still be read, "
                             "check the card with a FAT tool (such as fsck.fat), then format it.";
    ReportError(text.c_str(), kErrDamaged);
    return false;
}

// Init has to succeed before the old error id is cleared. Callers rely on the cleared id:
// afterwards an id of 0 means that no more exact cause was reported, and they put in a general
// one.
bool DOSCardManager::ReadyForCard() {
    if (!image_ || !image_->Init())
        return false;
    SetErrorId(0);
    return true;
}

// Turns an entry's index into its byte address on the card. With 256-byte blocks entry 10 lies at
// byte 320, which is offset 64 in the second block. The root is one run of blocks, so adding is
// enough; a folder's clusters may be scattered, so its chain is followed, without allocating, and
// an index past its end fails.
bool DOSCardManager::EntryAddress(CardFileHandle& directory, uint32_t index, uint32_t* address) {
    const uint32_t position = index * static_cast<uint32_t>(kEntrySize);
    if (directory.root) {
        *address = directory.firstBlock * static_cast<uint32_t>(kBlockSize) + position;
        return true;
    }
    uint16_t cluster = 0;
    if (!ClusterAt(directory, position / kBlockSize, false, &cluster))
        return false;
    *address = BlockOfCluster(cluster) * static_cast<uint32_t>(kBlockSize) + position % kBlockSize;
    return true;
}

// Cluster numbers start at 2, so cluster 2 is the first data block, and one cluster is one block.
// A number below 2 would give a block in front of the data area, hence the ValidCluster tests on
// numbers read from the card.
uint32_t DOSCardManager::BlockOfCluster(uint32_t cluster) const {
    return image_->FirstDataBlock() + cluster - 2;
}

uint32_t DOSCardManager::ClusterOfBlock(uint32_t block) const {
    return block - image_->FirstDataBlock() + 2;
}

// With 100 clusters the valid numbers are 2 to 101, since 0 and 1 name no data block.
bool DOSCardManager::ValidCluster(uint32_t cluster) const {
    return cluster >= 2 && cluster <= static_cast<uint32_t>(image_->Geometry().clusters) + 1;
}

// Counts the clusters of a chain and returns 0 on failure, which no real chain can have as its
// length. A link to a free cluster fails as well, because the 0 stored there is no valid cluster
// number.
uint32_t DOSCardManager::ChainLength(uint16_t firstCluster) {
    const uint32_t clusters = image_->Geometry().clusters;
    std::vector<bool> seen(clusters + 2, false);
    uint32_t length = 0;
    uint16_t c = firstCluster;
    for (;;) {
        if (!ValidCluster(c) || seen[c]) {
            Damaged();
            return 0;
        }
        seen[c] = true;
        ++length;
        const uint16_t next = fat_->Get(c);
        // The value from a failed read means nothing, so it is not judged as damage and the read
        // error stays the reported one.
        if (image_->ErrorState())
            return 0;
        if (fat_->EndOfChain(next))
            return length;
        c = next;
    }
}

// The root has no directory entry of its own: its place and size come from the geometry, and
// CloseFile passes it over.
std::unique_ptr<CardFileHandle> DOSCardManager::OpenRoot() {
    if (!image_->HasGeometry())
        return nullptr;
    const auto& g = image_->Geometry();
    auto h = std::make_unique<CardFileHandle>();
    h->root = true;
    h->directory = true;
    h->size = static_cast<uint32_t>(g.rootBlocks) * kBlockSize;
    h->firstBlock = static_cast<uint16_t>(image_->RootBlock());
    h->address = h->firstBlock * static_cast<uint32_t>(kBlockSize);
    return h;
}

// Builds a handle from an entry's 32 bytes, or returns null after damage or a read error. An empty
// file gets a handle without a first block.
std::unique_ptr<CardFileHandle> DOSCardManager::OpenEntry(const uint8_t* entry, uint32_t entryAddress,
                                                         DeviceFileEntry* record) {
    auto h = std::make_unique<CardFileHandle>();
    h->record = record;
    h->entryAddress = entryAddress;
    h->directory = entry[11] & kAttrDirectory;
    h->size = Le32(entry + 28);
    const uint16_t cluster = Le16(entry + 26);
    // Both 0 and kNoCluster stand for a file without clusters.
    if (cluster != kNoCluster && cluster != 0) {
        // The whole chain is checked before a byte is read: a chain that
        // loops, leaves the data area or is shorter than the file is damage.
        const uint32_t length = ChainLength(cluster);
        if (length == 0)
            return nullptr;
        // FAT keeps a size of 0 in folder entries, so the length comes from the chain: 3 clusters
        // give 768 bytes, or 24 entries. sizeFromChain later stops CloseFile from storing that
        // figure.
        if (h->directory && h->size == 0) {
            h->size = length * static_cast<uint32_t>(kBlockSize);
            h->sizeFromChain = true;
        } else if (static_cast<uint64_t>(length) * kBlockSize < h->size) {
            Damaged();
            return nullptr;
        }
        h->firstBlock = static_cast<uint16_t>(BlockOfCluster(cluster));
        h->address = h->firstBlock * static_cast<uint32_t>(kBlockSize);
    } else if (h->size != 0 && !h->directory) {
        Damaged();
        return nullptr;
    }
    return h;
}

// A null record stands for the root. The record is also passed on as the listed one, so first
// cluster and size must match as well as the name, and a record gone stale is not found.
std::unique_ptr<CardFileHandle> DOSCardManager::OpenFile(DeviceFileEntry* record) {
    if (!record)
        return OpenRoot();
    uint8_t entry[kEntrySize];
    uint32_t address = 0;
    if (FindEntry(record->name, entry, &address, record) == kNotFound)
        return nullptr;
    return OpenEntry(entry, address, record);
}

// Finds the index-th cluster of a file, and with allocate set extends the chain as far as needed.
// The cursor in the handle remembers the last cluster reached, so reading forwards costs one table
// lookup for each new cluster instead of a walk from the start. False without a reported error
// means that the chain ended or the index is too large for the card.
bool DOSCardManager::ClusterAt(CardFileHandle& h, uint32_t index, bool allocate, uint16_t* cluster) {
    const uint32_t clusters = image_->Geometry().clusters;
    if (index >= clusters)
        return false;
    if (h.firstBlock == kNoCluster) {
        if (!allocate)
            return false;
        const uint16_t c = AllocCluster();
        if (c == 0)
            return false;
        // AllocCluster does not mark the cluster as used. Until this end mark is set, the table
        // still shows it as free.
        fat_->Set(c, fat_->EndValue());
        h.firstBlock = static_cast<uint16_t>(BlockOfCluster(c));
        h.cursorIndex = 0;
        h.cursorCluster = c;
    }
    // Links only lead forwards, so going back starts again at the first cluster. After cluster 5
    // of a file, index 6 is one step, but index 4 takes four steps from the beginning.
    if (h.cursorCluster == 0 || index < h.cursorIndex) {
        h.cursorIndex = 0;
        h.cursorCluster = static_cast<uint16_t>(ClusterOfBlock(h.firstBlock));
    }
    uint32_t steps = 0;
    while (h.cursorIndex < index) {
        uint16_t next = fat_->Get(h.cursorCluster);
        if (image_->ErrorState())
            return false;
        if (fat_->EndOfChain(next)) {
            if (!allocate)
                return false;
            next = AllocCluster();
            if (next == 0)
                return false;
            // The old end is linked to the new cluster, and the new cluster becomes the end.
            // Without the second step the chain would run into a table value of 0.
            fat_->Set(h.cursorCluster, next);
            fat_->Set(next, fat_->EndValue());
        } else if (!ValidCluster(next) || ++steps > clusters) {
            Damaged();
            return false;
        }
        h.cursorCluster = next;
        ++h.cursorIndex;
    }
    *cluster = h.cursorCluster;
    return !image_->ErrorState();
}

// Moves the handle to a byte position, extending the chain when the position lies beyond it. The
// root cannot grow, so a position that reaches the data area fails there.
bool DOSCardManager::Seek(CardFileHandle& h, uint32_t position) {
    if (h.root) {
        const uint32_t block = h.firstBlock + position / kBlockSize;
        if (block >= image_->FirstDataBlock())
            return false;
        h.address = block * static_cast<uint32_t>(kBlockSize) + position % kBlockSize;
        h.position = position;
        return true;
    }
    // Going to the start of an empty file must not cost it a cluster.
    if (position == 0 && h.firstBlock == kNoCluster) {
        h.position = 0;
        h.address = 0;
        return true;
    }
    uint16_t cluster = 0;
    if (!ClusterAt(h, position / kBlockSize, true, &cluster))
        return false;
    h.address = BlockOfCluster(cluster) * static_cast<uint32_t>(kBlockSize) + position % kBlockSize;
    h.position = position;
    // Only raises the size, so going back does not cut the file short.
    h.size = std::max(h.size, position);
    return true;
}

// Maps the handle's position to its block for Read and Write. They differ in allocate: reading
// past the chain fails, while writing there adds a cluster.
bool DOSCardManager::BlockAt(CardFileHandle& h, bool allocate, uint32_t* block) {
    if (h.root) {
        // The root directory is one run of blocks before the data area.
        *block = h.firstBlock + h.position / kBlockSize;
        return *block < image_->FirstDataBlock();
    }
    uint16_t cluster = 0;
    if (!ClusterAt(h, h.position / kBlockSize, allocate, &cluster))
        return false;
    *block = BlockOfCluster(cluster);
    return true;
}

// Reads at most up to the file's end and splits the request at block borders: 100 bytes from
// position 200 become 56 and then 44. A failure midway shows only as a count smaller than asked
// for, so callers compare it.
uint32_t DOSCardManager::Read(uint8_t* destination, uint32_t count, CardFileHandle& h, uint16_t priority) {
    if (h.position >= h.size)
        return 0;
    count = std::min(count, h.size - h.position);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t offset = h.position % kBlockSize;
        const uint32_t part = std::min<uint32_t>(count - done, kBlockSize - offset);
        uint32_t block = 0;
        if (!BlockAt(h, false, &block))
            break;
        if (!image_->Read(block * static_cast<uint32_t>(kBlockSize) + offset, destination + done, part, priority))
            break;
        done += part;
        h.position += part;
        h.address = h.position >= h.size ? 0 : block * static_cast<uint32_t>(kBlockSize) + offset + part;
    }
    return done;
}

// Writes from the handle's position, splitting at block borders as Read does, and returns the
// bytes written. A short count means a full card or an error. The directory entry still holds the
// old size until CloseFile.
uint32_t DOSCardManager::Write(const uint8_t* source, uint32_t count, CardFileHandle& h, uint16_t priority) {
    uint32_t done = 0;
    while (done < count) {
        const uint32_t offset = h.position % kBlockSize;
        const uint32_t part = std::min<uint32_t>(count - done, kBlockSize - offset);
        uint32_t block = 0;
        if (!BlockAt(h, true, &block))
            break;
        // A part as large as a block has offset 0 and replaces the whole block; a smaller part
        // must leave the bytes around it as they are.
        const bool ok = part == kBlockSize
                            ? image_->WriteBlock(block, source + done, priority)
                            : image_->Write(block * static_cast<uint32_t>(kBlockSize) + offset, source + done, part,
                                            priority);
        if (!ok)
            break;
        done += part;
        h.position += part;
        h.size = std::max(h.size, h.position);
        h.address = block * static_cast<uint32_t>(kBlockSize) + offset + part;
    }
    return done;
}

// Takes the handle over and brings its directory entry up to date. The entry is read again so that
// only first cluster and size change and name, date and attributes stay. It returns no result; a
// failed access is seen in the image's error state.
void DOSCardManager::CloseFile(std::unique_ptr<CardFileHandle> h) {
    if (!h || h->root || h->entryAddress == 0)
        return;
    uint8_t entry[kEntrySize];
    if (!image_->Read(h->entryAddress, entry, kEntrySize, 1))
        return;
    // A file without clusters has first cluster 0, as every FAT tool expects.
    const uint16_t cluster = h->firstBlock == kNoCluster ? 0 : static_cast<uint16_t>(ClusterOfBlock(h->firstBlock));
    const uint32_t size = h->sizeFromChain ? Le32(entry + 28) : h->size;
    if (h->record) {
        h->record->size = size;
        h->record->tag = cluster;
    }
    const uint16_t stored = Le16(entry + 26);
    // An old entry's 0xFFFF is not rewritten just because the file was read.
    const bool sameCluster = stored == cluster || (cluster == 0 && stored == kNoCluster);
    // Writing only on a difference means that a handle used just for reading causes no write to
    // the card.
    if (!sameCluster || Le32(entry + 28) != size) {
        PutLe16(entry + 26, cluster);
        PutLe32(entry + 28, size);
        image_->Write(h->entryAddress, entry, kEntrySize, 1);
    }
}

// Finds a free cluster, fills it with zeros and returns its number, or 0 on failure, which is
// never a data cluster. It leaves the table alone, so the caller must link the cluster before
// asking for another.
uint16_t DOSCardManager::AllocCluster() {
    if (image_->ErrorState())
        return 0;
    // The search goes on from the last cluster given, so a file's clusters
    // cost one pass over the table, not one pass each.
    const uint32_t last = static_cast<uint32_t>(image_->Geometry().clusters) + 1;
    if (allocFrom_ < 2 || allocFrom_ > last)
        allocFrom_ = 2;
    uint32_t c = allocFrom_;
    // Looks at each cluster once, wrapping from the last to 2. With 100 clusters last is 101, so
    // tried runs from 0 to 99.
    for (uint32_t tried = 0; tried + 2 <= last; ++tried, c = c == last ? 2 : c + 1) {
        const uint16_t value = fat_->Get(c);
        if (image_->ErrorState())
            return 0;
        // A cluster freed by this operation still holds its old file on the
        // card until the operation's directory change is there.
        if (value != 0 || !image_->FreeOnCard(c))
            continue;
        // A folder that grows needs the zeros: an entry starting with 0 ends the directory,
        // whereas old file data would be read as entries.
        const uint8_t zero[kBlockSize] = {};
        if (!image_->WriteBlock(BlockOfCluster(c), zero, 2))
            return 0;
        // May become one more than the last cluster; the range test at the next call turns that
        // back into 2.
        allocFrom_ = c + 1;
        return static_cast<uint16_t>(c);
    }
    ReportError(nerabell::LoadText(kTextCardFull).c_str(), kErrCardFull);
    return 0;
}

// Sets each link of a chain to 0. A first cluster that is not valid, such as kNoCluster, means
// there is nothing to free and counts as success.
bool DOSCardManager::FreeChain(uint16_t firstCluster) {
    const uint32_t clusters = image_->Geometry().clusters;
    uint16_t c = firstCluster;
    for (uint32_t steps = 0; ValidCluster(c); ++steps) {
        if (steps > clusters) {
            Damaged();
            return false;
        }
        // The link must be read before it is cleared, or the rest of the chain could no longer be
        // found.
        const uint16_t next = fat_->Get(c);
        if (image_->ErrorState())
            return false;
        fat_->Set(c, 0);
        // Lets the next search begin at the lowest freed cluster, though FreeOnCard may still hold
        // it back until the changes are on the card.
        allocFrom_ = std::min<uint32_t>(allocFrom_, c);
        if (next == 0 || fat_->EndOfChain(next))
            return true;
        if (!ValidCluster(next)) {
            Damaged();
            return false;
        }
        c = next;
    }
    return true;
}

// Moves the directory's position and reads one entry. It returns false both past the end and on a
// failed read, so a caller that must know the difference has to look at the error state.
bool DOSCardManager::ReadEntry(CardFileHandle& directory, uint32_t index, uint8_t* entry) {
    if (static_cast<uint64_t>(index + 1) * kEntrySize > directory.size)
        return false;
    directory.position = index * static_cast<uint32_t>(kEntrySize);
    return Read(entry, kEntrySize, directory, 1) == kEntrySize;
}

// Has no check against the directory's size: an index one past the end of a folder makes Write add
// a cluster, which is how a full folder grows.
bool DOSCardManager::WriteEntry(CardFileHandle& directory, uint32_t index, const uint8_t* entry) {
    directory.position = index * static_cast<uint32_t>(kEntrySize);
    return Write(entry, kEntrySize, directory, 1) == kEntrySize;
}

std::string DOSCardManager::FormatEntryName(const uint8_t* entry) { return EntryCardName(entry); }

// Cuts a name to eight characters before the first dot and takes the last dot with up to three
// characters after it: "report.final.txt" gives "report.txt" and "longfilename.text" gives
// "longfile.tex". Different PC names can meet in one short name, as "measurement1.crd" and
// "measurement2.crd" both give "measurem.crd".
std::string DOSCardManager::ShortName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = part.substr(0, 8);
    const size_t firstDot = name.find('.');
    if (firstDot != std::string::npos)
        name.resize(firstDot);
    const size_t lastDot = part.rfind('.');
    if (lastDot != std::string::npos)
        name += part.substr(lastDot, 4);
    return name;
}

uint32_t DOSCardManager::FindEntry(const std::string& name, uint8_t* entry, uint32_t* entryAddress,
                                   const DeviceFileEntry* listed) {
    const auto wanted = CardShortName(name);
    return wanted ? FindCardName(*wanted, entry, entryAddress, listed) : kNotFound;
}

// Searches current_ only and returns the entry's index, filling in its 32 bytes and its address.
// The first entry starting with 0 ends the search. After kNotFound the buffer holds whichever
// entry was read last, so it must not be used.
uint32_t DOSCardManager::FindCardName(const std::string& wanted, uint8_t* entry, uint32_t* entryAddress,
                                      const DeviceFileEntry* listed) {
    if (!current_)
        return kNotFound;
    const uint32_t count = current_->size / kEntrySize;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadEntry(*current_, i, entry) || entry[0] == 0)
            break;
        if (!EntryInUse(entry) || entry[11] == kAttrLongName || !EntryNameIs(entry, wanted))
            continue;
        // A record from a listing names one entry: another of a similar
        // name (a damaged card, a name made safe for the PC) is not it.
        if (listed && (Le16(entry + 26) != static_cast<uint16_t>(listed->tag) || Le32(entry + 28) != listed->size))
            continue;
        return EntryAddress(*current_, i, entryAddress) ? i : kNotFound;
    }
    return kNotFound;
}

// Takes the first slot that is deleted (0xE5) or was never used (0).
uint32_t DOSCardManager::FindFreeEntry() {
    if (!current_)
        return kNotFound;
    const uint32_t count = current_->size / kEntrySize;
    uint8_t entry[kEntrySize];
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadEntry(*current_, i, entry))
            return kNotFound;
        if (entry[0] == 0 || entry[0] == 0xE5)
            return i;
    }
    // A full folder answers with the index just past its end, which WriteEntry turns into a new
    // cluster. The root has a fixed number of blocks and cannot grow.
    return current_->root ? kNotFound : count;
}

// Makes an empty file under the record's short name in current_ and returns its handle. A file
// already there gives up its clusters and its slot is used again; a folder of that name is
// refused. Data clusters come later, as Write needs them.
std::unique_ptr<CardFileHandle> DOSCardManager::CreateFile(DeviceFileEntry* record) {
    std::string name, ext;
    const auto shortName = CardShortName(record->name);
    if (!current_ || !shortName || !SplitShortName(FoldCardName(*shortName), &name, &ext)) {
        ReportError(nullptr, kErrBadName);
        return nullptr;
    }
    uint8_t entry[kEntrySize];
    uint32_t address = 0;
    uint32_t index = FindCardName(name + (ext.empty() ? "" : "." + ext), entry, &address);
    if (index != kNotFound) {
        if (entry[11] & kAttrDirectory) {
            ReportError(nullptr, kErrBadName);
            return nullptr;
        }
        if (!FreeChain(Le16(entry + 26)))
            return nullptr;
    } else {
        index = FindFreeEntry();
        if (index == kNotFound) {
            ReportError(nerabell::LoadText(kTextNoEntry).c_str(), kErrNoDirectoryEntry);
            return nullptr;
        }
    }
    // 0x20 is the archive attribute. 0x01, read-only, is added when the PC file may not be
    // written. If stat fails, date and time stay 0.
    uint8_t attributes = 0x20;
    uint16_t date = 0, time = 0;
    struct stat st {};
    if (::stat(record->localPath, &st) == 0) {
        DosDateTime(st.st_mtime, &date, &time);
        if (::access(record->localPath, W_OK) != 0)
            attributes |= 0x01;
    }
    std::memset(entry, 0, kEntrySize);
    // Name and extension fill fixed fields of 8 and 3 bytes padded with spaces, without the dot:
    // "AB.CRD" becomes "AB", six spaces and "CRD".
    std::memset(entry, ' ', 11);
    std::memcpy(entry, name.data(), name.size());
    std::memcpy(entry + 8, ext.data(), ext.size());
    // A first byte of 0xE5 would mark the entry as deleted, so FAT stores 0x05 in its place.
    if (entry[0] == 0xE5)
        entry[0] = 0x05;
    entry[11] = attributes;
    PutLe16(entry + 22, time);
    PutLe16(entry + 24, date);
    PutLe16(entry + 26, 0);
    PutLe32(entry + 28, 0);
    if (!WriteEntry(*current_, index, entry))
        return nullptr;
    record->size = 0;
    record->attributes = attributes;
    record->tag = 0;
    auto h = std::make_unique<CardFileHandle>();
    h->record = record;
    // This must follow WriteEntry: in a folder that has just grown, the entry's cluster is not in
    // the chain before then, and EntryAddress does not allocate.
    if (!EntryAddress(*current_, index, &h->entryAddress))
        return nullptr;
    return h;
}

bool DOSCardManager::WriteFileToCard(DeviceFileEntry* record) {
    // The PC file is opened before CreateFile, which frees the clusters of an older file of that
    // name; a PC file that cannot be opened thus leaves the card's file alone.
    std::FILE* file = std::fopen(record->localPath, "rb");
    if (!file) {
        ReportError(nerabell::LoadText(kErrOutputFile).c_str(), kErrOutputFile);
        return false;
    }
    auto h = CreateFile(record);
    if (!h) {
        std::fclose(file);
        return false;
    }
    bool ok = true;
    uint8_t piece[kPiece];
    for (;;) {
        const size_t n = std::fread(piece, 1, kPiece, file);
        if (n > 0 && Write(piece, static_cast<uint32_t>(n), *h, 2) != n) {
            ok = false;
            break;
        }
        // A short piece is the end of the file or a read error, and ferror tells which. A file of
        // 2048 bytes takes two full pieces and a third of 0 bytes.
        if (n < kPiece) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    // Both values are saved because CloseFile consumes the handle, and the clean-up after a
    // failure still needs them.
    const uint32_t entryAddress = h->entryAddress;
    const uint16_t first = h->firstBlock == kNoCluster ? kNoCluster : static_cast<uint16_t>(ClusterOfBlock(h->firstBlock));
    CloseFile(std::move(h));
    if (!ok) {
        // A file cut short on the card is not left under its name.
        if (!image_->ErrorState()) {
            uint8_t entry[kEntrySize];
            if (image_->Read(entryAddress, entry, kEntrySize, 1)) {
                entry[0] = 0xE5;
                image_->Write(entryAddress, entry, kEntrySize, 1);
            }
            FreeChain(first);
        }
        if (ErrorId() == 0)
            ReportError(nullptr, 2000);
        return false;
    }
    return !image_->ErrorState();
}

// Copies each file of the list into current_. One that fails does not stop the rest, and after a
// cancel the files already copied are still written back. True means that the write-back worked
// and nothing failed or was cancelled.
bool DOSCardManager::CopyFiles(const LocalFileRecord* list) {
    if (!image_ || !image_->HasGeometry() || !current_ || !SoundForWriting())
        return false;
    bool allWritten = true;
    for (const LocalFileRecord* item = list; item; item = item->next) {
        if (nerabell::CancelSet()) {
            allWritten = false;
            break;
        }
        DeviceFileEntry record;
        nerabell::SetEntryText(record.localPath, item->path);
        nerabell::SetEntryText(record.name, item->path);
        const std::string path = item->path;
        const size_t slash = path.find_last_of("/\\");
        const size_t dot = path.rfind('.');
        // A dot counts only behind the last slash: "/data.v1/trace" has no extension and is copied
        // without a question.
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        if (hasExtension && !EqualNoCase(path.substr(dot), ".crd")) {
            if (!Prompt()) {
                // Nobody could allow the name: the file stays on the PC, and
                // the copy says so rather than report it done.
                ReportError(nerabell::TextWith(kTextNotCrd, path).c_str(), kErrNotCopied);
                allWritten = false;
                continue;
            }
            // A file the user declines is skipped without making the result false, since leaving
            // it out was the user's choice.
            if (nerabell::AskWarning(Prompt(), nerabell::TextWith(kTextNotCrd, path),
                                     nerabell::prompt::kOk | nerabell::prompt::kCancel) != 0)
                continue;
        }
        if (!WriteFileToCard(&record)) {
            allWritten = false;
            nerabell::AskWarning(Prompt(), nerabell::TextWith(kTextUploadFailed, path), nerabell::prompt::kOk);
        }
    }
    // One write-back for the whole list: the card holds all of it at once.
    return image_->FlushAll() && allWritten;
}

int32_t DOSCardManager::SendFile(const char* path) {
    LocalFileRecord record;
    nerabell::SetEntryText(record.path, path);
    return CopyFiles(&record) ? 1 : 0;
}

// Copies a card file to the record's localPath. The data goes to a staged file first, so a
// cancelled or failed copy leaves a PC file already there as it was.
bool DOSCardManager::CopyToPC(DeviceFileEntry* record, IProgress* progress) {
    if (!ReadyForCard())
        return false;
    auto h = OpenFile(record);
    if (!h) {
        // An id other than 0 means that the search or the chain check has already reported a more
        // exact cause.
        if (ErrorId() == 0)
            ReportError(nerabell::LoadText(kTextNotFound).c_str(), kErrFileNotFound);
        return false;
    }
    os::StagedFile staged(record->localPath);
    std::FILE* out = staged.OpenStream();
    if (!out) {
        ReportError(nerabell::LoadText(kTextOutputFile).c_str(), kErrOutputFile);
        CloseFile(std::move(h));
        return false;
    }
    bool ok = true;
    uint8_t piece[kPiece];
    uint32_t done = 0;
    // An empty file skips the loop, which also keeps the percentage below from dividing by 0.
    while (done < h->size) {
        nerabell::port::PumpMessages();
        if (nerabell::CancelSet()) {
            ok = false;
            break;
        }
        const uint32_t n = Read(piece, kPiece, *h, 2);
        if (n == 0 || std::fwrite(piece, 1, n, out) != n) {
            ok = false;
            break;
        }
        done += n;
        // The product is formed in 64 bits, because done * 100 passes the 32-bit range from
        // 42,949,673 bytes on.
        ReportProgress(static_cast<int32_t>(static_cast<uint64_t>(done) * 100 / h->size));
        if (progress)
            progress->OnProgress(done);
    }
    // fclose writes out what is still buffered, so it can fail even when each fwrite succeeded. It
    // stands before ok so that the stream is closed in either case.
    ok = std::fclose(out) == 0 && ok;
    // Not synced: the file stays on the card, and a program that dies
    // leaves the PC's file whole, old or new.
    if (ok && !staged.CommitWithoutSyncLosableOnPowerCut()) {
        ReportError(nerabell::LoadText(kTextOutputFile).c_str(), kErrOutputFile);
        ok = false;
    }
    if (!ok && ErrorId() == 0)
        ReportError(nullptr, 2000);
    return ok;
}

// Builds a linked list of current_ in card order, which the caller then owns. An empty directory
// gives true and a null list; after a failed read the part already built is freed and the list is
// null.
bool DOSCardManager::ListDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    if (!ReadyForCard() || !current_)
        return false;
    DeviceFileEntry* last = nullptr;
    const uint32_t count = current_->size / kEntrySize;
    uint8_t entry[kEntrySize];
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadEntry(*current_, i, entry)) {
            nerabell::FreeDeviceFileList(*list);
            *list = nullptr;
            return false;
        }
        if (entry[0] == 0)
            break;
        if (!EntryInUse(entry) || entry[11] == kAttrLongName)
            continue;
        auto* item = new DeviceFileEntry;
        nerabell::SetEntryText(item->name, ShownName(FormatEntryName(entry)).c_str());
        item->size = Le32(entry + 28);
        item->attributes = entry[11];
        // The first cluster goes into tag so that OpenFile can later tell this entry from another
        // of the same shown name.
        item->tag = Le16(entry + 26);
        (last ? last->next : *list) = item;
        last = item;
    }
    return true;
}

// Enters a folder found in current_, or goes to the root when record is null.
bool DOSCardManager::SetCurrentDirectory(const DeviceFileEntry* record) {
    if (!image_ || !image_->HasGeometry())
        return false;
    if (!record) {
        if (!current_ || !current_->root)
            current_ = OpenRoot();
        return current_ != nullptr;
    }
    uint8_t entry[kEntrySize];
    uint32_t address = 0;
    if (FindEntry(record->name, entry, &address) == kNotFound) {
        ReportError(nerabell::LoadText(kTextNotFound).c_str(), kErrFileNotFound);
        return false;
    }
    if (!(entry[11] & kAttrDirectory))
        return false;
    if (current_ && current_->entryAddress == address && !current_->root)
        return true;
    // The new folder is opened before the old one is closed, so a damaged chain leaves the current
    // directory unchanged.
    auto h = OpenEntry(entry, address, nullptr);
    if (!h)
        return false;
    CloseFile(std::move(current_));
    current_ = std::move(h);
    return true;
}

bool DOSCardManager::Delete(const std::string& name) {
    if (!ReadyForCard() || !SoundForWriting())
        return false;
    const auto wanted = CardShortName(name);
    std::vector<uint16_t> path;
    if (!wanted) {
        ReportError(nerabell::LoadText(kTextNotFound).c_str(), kErrFileNotFound);
        return false;
    }
    const bool deleted = DeleteAt(*wanted, 0, path);
    // FlushAll runs even when DeleteAt failed midway, so that entries and table changes made up to
    // then reach the card together.
    return image_->FlushAll() && deleted;
}

// Deletes one entry of current_, and for a folder its contents first, so a failure reported inside
// leaves the folder's own entry in place. path holds the first clusters of the folders now open;
// meeting one again means that a folder contains itself.
bool DOSCardManager::DeleteAt(const std::string& name, int depth, std::vector<uint16_t>& path) {
    uint8_t entry[kEntrySize];
    uint32_t address = 0;
    if (FindCardName(name, entry, &address) == kNotFound) {
        ReportError(nerabell::LoadText(kTextNotFound).c_str(), kErrFileNotFound);
        return false;
    }
    const uint16_t first = Le16(entry + 26);
    if (entry[11] & kAttrDirectory) {
        if (depth >= kMaxFolderDepth || std::find(path.begin(), path.end(), first) != path.end()) {
            Damaged();
            return false;
        }
        auto h = OpenEntry(entry, address, nullptr);
        if (!h)
            return false;
        // FindCardName searches current_, so the folder takes that place while its children are
        // deleted. The old directory is put back on success and on failure alike.
        auto saved = std::move(current_);
        current_ = std::move(h);
        path.push_back(first);
        bool ok = true;
        uint8_t child[kEntrySize];
        // Counting on is right although entries are being deleted: a deleted entry keeps its slot
        // and only its first byte changes.
        for (uint32_t i = 0; ok && ReadEntry(*current_, i, child) && child[0] != 0; ++i) {
            // "." and ".." are the directory and its parent, not children.
            if (!EntryInUse(child) || child[11] == kAttrLongName)
                continue;
            ok = DeleteAt(FormatEntryName(child), depth + 1, path);
        }
        path.pop_back();
        CloseFile(std::move(current_));
        current_ = std::move(saved);
        if (!ok)
            return false;
    }
    entry[0] = 0xE5;
    if (!image_->Write(address, entry, kEntrySize, 1))
        return false;
    return first == kNoCluster || first == 0 || FreeChain(first);
}

// Changes the name bytes of an entry in current_ in place, so clusters, size and date stay and a
// folder keeps its contents. The record gets the new name only once the change has been flushed.
bool DOSCardManager::Rename(DeviceFileEntry* record, const std::string& newName) {
    if (!current_ || !SoundForWriting())
        return false;
    uint8_t entry[kEntrySize];
    uint32_t address = 0;
    const uint32_t index = FindEntry(record->name, entry, &address);
    if (index == kNotFound) {
        ReportError(nerabell::LoadText(kTextNotFound).c_str(), kErrFileNotFound);
        return false;
    }
    // A name without bytes on the card becomes an empty string, which SplitShortName rejects, so
    // both cases end in the same error.
    const std::string wanted = CardShortName(newName).value_or(std::string());
    std::string name, ext;
    if (!SplitShortName(wanted, &name, &ext)) {
        ReportError(nullptr, kErrBadName);
        return false;
    }
    uint8_t other[kEntrySize];
    uint32_t otherAddress = 0;
    // Uses a second buffer because entry is still needed below. Finding the file itself, as when
    // only the case of letters changes, is no clash.
    const uint32_t clash = FindCardName(wanted, other, &otherAddress);
    if (clash != kNotFound && clash != index) {
        ReportError(nullptr, kErrBadName);
        return false;
    }
    std::memset(entry, ' ', 11);
    std::memcpy(entry, name.data(), name.size());
    std::memcpy(entry + 8, ext.data(), ext.size());
    if (entry[0] == 0xE5)
        entry[0] = 0x05;
    // Case marks other FAT tools keep there belong to the old name.
    entry[12] = 0;
    if (!image_->Write(address, entry, kEntrySize, 1) || !image_->FlushAll())
        return false;
    nerabell::SetEntryText(record->name, ShownName(wanted).c_str());
    return true;
}

// Counts the table entries that are 0, one block each: 100 free clusters give 25,600 bytes. It
// reads the entry of each data cluster, so the first call may take a while on a large card.
bool DOSCardManager::GetFreeSpace(uint32_t* bytes) {
    *bytes = 0;
    if (!ReadyForCard())
        return false;
    const uint32_t last = static_cast<uint32_t>(image_->Geometry().clusters) + 1;
    uint32_t free = 0;
    for (uint32_t c = 2; c <= last; ++c) {
        const uint16_t value = fat_->Get(c);
        if (image_->ErrorState())
            return false;
        if (value == 0)
            ++free;
    }
    *bytes = free * static_cast<uint32_t>(kBlockSize);
    return true;
}

bool DOSCardManager::GetCardInfo(CardStatus* status) {
    if (!image_ || !image_->GetCardInfo(status))
        return false;
    uint32_t free = 0;
    if (!GetFreeSpace(&free))
        return false;
    status->freeBytes = static_cast<int32_t>(free);
    return true;
}

// The device's result code becomes the error id; without a device it is 2000.
bool DOSCardManager::SetWriteProtect(bool on) {
    const int32_t result = device_ ? device_->SetWriteProtect(on) : 2000;
    if (result != 0) {
        ReportError(nerabell::LoadText(kTextProtectError).c_str(), result);
        return false;
    }
    return true;
}

// Clears the card and lays down an empty file system: block 0, the table, then the root directory.
// The old contents are not checked, so a damaged card can be formatted too.
bool DOSCardManager::Format() {
    if (!image_)
        return false;
    image_->Init();
    // An error state left from the old contents must not block the writes below; only a missing
    // geometry stops the format.
    image_->ClearError();
    if (!image_->HasGeometry())
        return false;
    SetErrorId(0);
    // The handle describes a folder of the old file system and would point at wrong blocks
    // afterwards.
    current_.reset();
    // Nothing cached from the old contents may reach the cleared card.
    image_->ReleaseCache();
    image_->UseCardLayout();
    allocFrom_ = 2;
    const int32_t cleared = device_->Clear();
    if (cleared != 0) {
        ReportError(nullptr, cleared);
        return false;
    }
    const auto& g = image_->Geometry();
    const uint8_t zero[kBlockSize] = {};
    if (!image_->WriteBlock(0, zero, 2))
        return false;
    ReportStatus("", g.fatBlocks + g.rootEntries);
    for (uint32_t i = 0; i < g.fatBlocks; ++i) {
        if (!image_->WriteBlock(i + 1, zero, 2))
            return false;
        ReportProgress(static_cast<int32_t>(i * 100 / g.fatBlocks));
    }
    // Keeps values within the width of a table entry. A descriptor of 0xF8 would give 0xFF8 in a
    // 12-bit table and 0xFFF8 in a 16-bit one.
    const uint16_t mask = fat_->Is12Bit() ? 0xFFF : 0xFFFF;
    fat_->Set(0, static_cast<uint16_t>((0xFF00 | g.descriptor) & mask));
    fat_->Set(1, mask);
    // A 256-byte table block holds 128 entries of 16 bits, while three blocks hold 512 of 12 bits.
    // The table can have more entries than the card has clusters; those left over are marked as
    // used so that they are not taken for free clusters.
    const uint32_t entries = fat_->Is12Bit() ? g.fatBlocks * 512u / 3 : g.fatBlocks * 128u;
    for (uint32_t e = static_cast<uint32_t>(g.clusters) + 2; e < entries; ++e)
        fat_->Set(e, mask);
    if (!image_->FlushAll())
        return false;
    uint8_t empty[kEntrySize];
    std::memset(empty, 0xE5, kEntrySize);
    // A first byte of 0 marks the slot as unused and ends the directory there, whatever the other
    // bytes are.
    empty[0] = 0;
    // The root follows block 0 and a single table: with fatBlocks 2 it starts at block 3, byte
    // 768.
    const uint32_t rootAddress = (g.fatBlocks + 1u) * static_cast<uint32_t>(kBlockSize);
    for (int32_t k = 0; k < g.rootEntries; ++k) {
        if (!image_->Write(rootAddress + static_cast<uint32_t>(k) * kEntrySize, empty, kEntrySize, 2))
            return false;
        ReportProgress((k + 1) * 100 / g.rootEntries);
    }
    if (!image_->FlushAll() || image_->ErrorState())
        return false;
    // Init looks at the card again after the flush, so the result tells whether the new layout is
    // recognized, not merely that the writes went through.
    image_->Init();
    current_ = OpenRoot();
    return image_->IsDos();
}

}  // namespace doscard
