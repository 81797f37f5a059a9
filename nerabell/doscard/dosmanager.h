#pragma once
// The file system of a DOS-formatted card: the current directory's listing,
// files through cluster chains, copies both ways, delete (of whole trees),
// rename, free space, card status, write protection and format. It is a
// protocol object (CommBase): its status is the error id, 0 when ready.
//
// A damaged card (a chain that loops, leaves the data area or runs short of
// its size; directories nested without end) is reported, never followed:
// every walk is bounded by the card's cluster count. Nothing is written to a
// card whose chains fail the check of cardcheck.h; what can be read still is.
//
// Each operation that changes the card writes it back once, at its end.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nerabell/doscard/blockdevice.h"
#include "nerabell/doscard/dwq2dos.h"
#include "nerabell/objects/commbase.h"

namespace doscard {

// An open file or directory.
struct CardFileHandle {
    uint32_t address = 0;   // byte address of the next byte; 0 at the end or without data
    uint32_t position = 0;
    uint32_t size = 0;
    nerabell::DeviceFileEntry* record = nullptr;  // none for the root directory
    uint16_t firstBlock = 0xFFFF;                 // 0xFFFF: no cluster yet
    uint32_t entryAddress = 0;
    bool root = false;
    bool directory = false;
    bool sizeFromChain = false;  // a directory whose entry records size 0
    // The last cluster reached and its index in the chain, so that reading
    // on does not walk from the start each time.
    uint32_t cursorIndex = 0;
    uint16_t cursorCluster = 0;
};

// Status and error ids beyond the card's result codes.
inline constexpr int32_t kStatusNotOpen = 1;
inline constexpr int32_t kErrFileNotFound = 86;
inline constexpr int32_t kErrNoDirectoryEntry = 90;
inline constexpr int32_t kErrOutputFile = 2095;
inline constexpr int32_t kErrDamaged = 2014;
inline constexpr int32_t kErrBadName = 2015;
inline constexpr int32_t kErrCardFull = 2008;
// A file the copy left on the PC (a name nobody allowed).
inline constexpr int32_t kErrNotCopied = 2016;
inline constexpr uint16_t kNoCluster = 0xFFFF;

class DOSCardManager : public nerabell::CommBase {
public:
    // Makes the block device of a port the manager opened.
    using DeviceMaker = std::function<std::unique_ptr<BlockDevice>(nerabell::port::PortHandle, IPrompt*)>;

    // Opens the port of `settings` and reads the card over the device `make` gives.
    DOSCardManager(const nerabell::SerialSettings* settings, IPrompt* prompt, const DeviceMaker& make);
    // Over a device the caller made (a port it keeps, or an image file).
    DOSCardManager(std::unique_ptr<BlockDevice> device, IPrompt* prompt);
    ~DOSCardManager() override;

    void ReportError(const char* text, int32_t code);
    int32_t Status() const { return ErrorId(); }

    // The current directory's entries in directory order (null for none).
    bool ListDirectory(nerabell::DeviceFileEntry** list);
    // Makes the directory of `record` (looked up in the current one) current; none: the root.
    bool SetCurrentDirectory(const nerabell::DeviceFileEntry* record);
    // `record`: an entry of ListDirectory with the PC path in localPath.
    bool CopyToPC(nerabell::DeviceFileEntry* record, IProgress* progress = nullptr);
    // Writes each PC file into the current directory; true when all were written.
    bool CopyFiles(const nerabell::LocalFileRecord* list);
    bool Delete(const std::string& name);
    bool Rename(nerabell::DeviceFileEntry* record, const std::string& newName);
    bool GetFreeSpace(uint32_t* bytes);
    bool GetCardInfo(CardStatus* status);
    bool SetWriteProtect(bool on);
    bool Format();

    DWQ2DOS* Image() { return image_.get(); }
    FAT* Fat() { return fat_.get(); }

    // The protocol object's faces.
    int32_t SendFiles(const nerabell::LocalFileRecord* list) override { return CopyFiles(list) ? 1 : 0; }
    int32_t ReceiveFile(nerabell::DeviceFileEntry* entry) override { return CopyToPC(entry) ? 1 : 0; }
    int32_t ReceiveFile(nerabell::DeviceFileEntry* entry, IProgress* progress) override {
        return CopyToPC(entry, progress) ? 1 : 0;
    }
    int32_t SendFile(const char* path) override;
    int32_t GetDirectory(nerabell::DeviceFileEntry** list) override {
        return ListDirectory(list) ? 1 : 0;
    }

    // "NAME.EXT" of the part of `path` after its last slash or backslash.
    static std::string ShortName(const std::string& path);

    // Internals, public for the tests of the chain rules.
    std::unique_ptr<CardFileHandle> OpenFile(nerabell::DeviceFileEntry* record);
    std::unique_ptr<CardFileHandle> CreateFile(nerabell::DeviceFileEntry* record);
    void CloseFile(std::unique_ptr<CardFileHandle> handle);
    bool Seek(CardFileHandle& handle, uint32_t position);
    uint32_t Read(uint8_t* destination, uint32_t count, CardFileHandle& handle, uint16_t priority);
    uint32_t Write(const uint8_t* source, uint32_t count, CardFileHandle& handle, uint16_t priority);
    uint16_t AllocCluster();
    bool FreeChain(uint16_t firstCluster);
    // The entry's index in the current directory, or 0xFFFF. With a record
    // of the listing (`listed`), only the entry of that name whose first
    // cluster and size are the listed ones (a damaged card may hold a name
    // twice, or two names the listing made alike).
    uint32_t FindEntry(const std::string& name, uint8_t* entry, uint32_t* entryAddress,
                       const nerabell::DeviceFileEntry* listed = nullptr);
    // The same for a short name in the card's own bytes.
    uint32_t FindCardName(const std::string& cardName, uint8_t* entry, uint32_t* entryAddress,
                          const nerabell::DeviceFileEntry* listed = nullptr);
    uint32_t FindFreeEntry();
    bool ReadEntry(CardFileHandle& directory, uint32_t index, uint8_t* entry);
    bool WriteEntry(CardFileHandle& directory, uint32_t index, const uint8_t* entry);
    static std::string FormatEntryName(const uint8_t* entry);
    static bool EntryInUse(const uint8_t* entry) { return entry[0] != '.' && entry[0] != 0xE5; }
    bool WriteFileToCard(nerabell::DeviceFileEntry* record);

private:
    void Setup();
    bool ReadyForCard();
    bool EntryAddress(CardFileHandle& directory, uint32_t index, uint32_t* address);
    uint32_t BlockOfCluster(uint32_t cluster) const;
    uint32_t ClusterOfBlock(uint32_t block) const;
    bool ValidCluster(uint32_t cluster) const;
    // The cluster `index` places down the chain, walking on from the cursor;
    // with `allocate`, a chain that ends is extended.
    bool ClusterAt(CardFileHandle& handle, uint32_t index, bool allocate, uint16_t* cluster);
    uint32_t ChainLength(uint16_t firstCluster);
    // The block that holds the handle's position.
    bool BlockAt(CardFileHandle& handle, bool allocate, uint32_t* block);
    std::unique_ptr<CardFileHandle> OpenEntry(const uint8_t* entry, uint32_t entryAddress,
                                              nerabell::DeviceFileEntry* record);
    std::unique_ptr<CardFileHandle> OpenRoot();
    bool DeleteAt(const std::string& name, int depth, std::vector<uint16_t>& path);
    void Damaged();
    // Whether the card's chains are sound enough to write to; reports the
    // damage when not.
    bool SoundForWriting();

    std::unique_ptr<BlockDevice> device_;
    std::unique_ptr<DWQ2DOS> image_;
    std::unique_ptr<FAT> fat_;
    std::unique_ptr<CardFileHandle> current_;
    nerabell::DeviceFileEntry currentRecord_{};
    uint32_t allocFrom_ = 2;  // where the search for a free cluster goes on
};

// The DOS date and time of a file's modification (local time).
void DosDateTime(int64_t unixTime, uint16_t* date, uint16_t* time);

}  // namespace doscard
