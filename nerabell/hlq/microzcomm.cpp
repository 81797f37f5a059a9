/*
 * Talks to a receiver that has a file system, using text commands for control and XMODEM for file
 * contents. PrepareLink must succeed first; ReceiverVariant then decides whether files are listed
 * and fetched one by one or as series spread over day directories. A listing stores the receiver's
 * own name and directory in each entry, and later downloads and deletions rely on them. The
 * receiver keeps a current directory, so methods change to the one they need before naming a file.
 */
#include "nerabell/hlq/microzcomm.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/port/clockwait.h"
#include "nerabell/port/xmodem.h"

namespace nerabell::hlq {

namespace {

// Twelve characters, enough for an 8.3 name, and a closing zero. An entry's modelData1 holds two
// such fields, the name at byte 0 and the directory at byte 13.
constexpr size_t kNameField = 13;
// A receiver's listing is cut off here (its NEXT replies have no count).
constexpr int kMaxListed = 5000;
// Added to the size of a V file to give the listed size of its series. It is a fixed allowance, so
// the composite actually written can be longer or shorter.
constexpr uint32_t kSeriesExtra = 6560;
constexpr uint32_t kAlmanacSize = 2240;

// Reading stops after twelve bytes even when no zero is found, so it cannot run into the
// neighbouring field.
std::string FieldText(const uint8_t* field) {
    const auto* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, kNameField - 1));
}

// A text that does not fit is refused, not cut, because a shortened name could mean another file
// on the receiver. The old contents stay untouched in that case.
bool SetField(uint8_t* field, const std::string& text) {
    if (text.size() >= kNameField)
        return false;
    std::memset(field, 0, kNameField);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// A missing field is not a no-match: callers must be able to tell a receiver that has no such file
// from one that did not answer properly.
bool IsNoMatch(const std::optional<std::string>& field, size_t compared) {
    return field && ::strncasecmp(field->c_str(), "NOMATCH", compared) == 0 && field->size() >= compared;
}

// Lowest byte first whatever the PC's own byte order: 2300 is 0x8FC and is written as FC 08 00 00.
void PutLe32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::string EntryReceiverName(const DeviceFileEntry& entry) { return FieldText(entry.modelData1); }
std::string EntryDirectory(const DeviceFileEntry& entry) { return FieldText(entry.modelData1 + kNameField); }
bool SetEntryReceiverName(DeviceFileEntry* entry, const std::string& name) {
    return SetField(entry->modelData1, name);
}
bool SetEntryDirectory(DeviceFileEntry* entry, const std::string& directory) {
    return SetField(entry->modelData1 + kNameField, directory);
}

MicroZComm::MicroZComm(const SerialSettings* settings, int32_t replyTimeoutMs) : Z12Comm(settings, replyTimeoutMs) {}

// Brings the receiver into a known state before any file command. Every failure ends the set-up
// except that of the REC command, whose result is ignored.
int32_t MicroZComm::PrepareLink() {
    if (!EnsurePort())
        return 0;
    if (!SendCommand("$PASHS,DSY,OFF\r\n"))
        return 0;
    for (char p : {'A', 'B', 'C', 'D'}) {
        char line[32];
        std::snprintf(line, sizeof line, "%s,%s,%c\r\n", kSet, "OUT", p);
        if (!SendCommand(line))
            return 0;
    }
    char line[40];
    std::snprintf(line, sizeof line, "%s,%s,N\r\n", kSet, "REC");
    SendCommand(line);
    std::optional<std::string> rid;
    if (!Query("$PASHQ,PRT\r\n") || !(rid = Query("$PASHQ,RID\r\n")))
        return 0;
    // The model code follows eleven characters, as in "$PASHR,RID,UZ". The length test comes first
    // because compare throws when its start lies beyond the end of the string.
    if (rid->size() < 13 || rid->compare(11, 2, "UZ") != 0) {
        StoreError("The receiver answers neither in host mode nor with a file system: check the model and cable.");
        return 0;
    }
    std::snprintf(line, sizeof line, "%s,%s,%s\r\n", kSet, "FIL", "STOP");
    return SendCommand(line);
}

// Only a recognised answer is remembered. After a lost or unknown reply the value stays kUnknown,
// and the next call asks again.
int32_t MicroZComm::ReceiverVariant() {
    if (variant_ != kUnknown)
        return variant_;
    std::optional<std::string> rid = Query("$PASHQ,RID\r\n");
    std::optional<std::string> field = rid ? PashField(5, *rid) : std::nullopt;
    if (field && field->rfind("UE", 0) == 0)
        variant_ = kSeries;
    else if (field && field->rfind("UF", 0) == 0)
        variant_ = kPlainFiles;
    return variant_;
}

// Returns the size of a file in the current directory. An empty result has two meanings, which
// missing separates: true when the receiver reports no match, false when the reply was lost or
// unreadable. Both store kErrFile, so a caller that accepts a missing file has to look at the
// flag.
std::optional<uint32_t> MicroZComm::QueryFile(const std::string& name, bool* missing) {
    if (missing)
        *missing = false;
    char line[128];
    std::snprintf(line, sizeof line, "%s,%s,%s,%s,10000\r\n", kQuery, "FIL", "FIRST", name.c_str());
    std::optional<std::string> reply = Query(line, kMaxReply);
    std::optional<std::string> status = reply ? PashField(4, *reply) : std::nullopt;
    if (!status) {
        ErrorFromCode(kErrFile);
        return std::nullopt;
    }
    if (IsNoMatch(status, 7)) {
        if (missing)
            *missing = true;
        ErrorFromCode(kErrFile);
        return std::nullopt;
    }
    std::optional<std::string> sizeField = PashField(12, *reply);
    std::optional<uint32_t> size = sizeField ? FieldNumber(*sizeField) : std::nullopt;
    if (!size)
        ErrorFromCode(kErrFile);
    return size;
}

// Success needs both a finished transfer and exactly size bytes passed to the sink.
int32_t MicroZComm::ReceiveXmodem(uint32_t size, const Sink& sink, const std::function<void(uint32_t)>& progress) {
    port::XModem::Options options;
    options.check = port::XModem::Check::Crc16;
    // The receiver answers 'C' with summed blocks; other senders with the CRC.
    options.takeSum = true;
    // XMODEM sends whole blocks and no file length: 300 bytes fill three blocks of 128, 384 bytes
    // in all. The true size has to come from the earlier query.
    options.size = size;
    options.retries = kRetries + 1;
    options.timeoutMs = ReplyTimeout() * 5;
    port::XModem xmodem(options);
    xmodem.Begin(Port());
    uint32_t done = 0;
    const int result = xmodem.Receive([&](const uint8_t* data, size_t n) {
        // Returning false stops the transfer, either for a cancel or because the sink could not
        // take the data.
        if (CancelSet() || !sink(data, n))
            return false;
        done += static_cast<uint32_t>(n);
        if (progress)
            progress(done);
        return true;
    });
    // The cancel is looked at before the result code, because it too makes the callback return
    // false and could pass for a local file error.
    if (result == port::XModem::kDone && done == size)
        return 1;
    if (CancelSet())
        ErrorFromCode(kErrAborted);
    else if (result == port::XModem::kLocalFailed)
        ErrorFromCode(kErrFile);
    else
        ErrorFromCode(kErrCommsData);
    return 0;
}

// The name is taken relative to the receiver's current directory and goes into the command as it
// is, so callers change directory and check the name beforehand.
bool MicroZComm::DownloadFile(const std::string& name, const Sink& sink,
                              const std::function<void(uint32_t)>& progress) {
    std::optional<uint32_t> size = QueryFile(name);
    if (!size)
        return false;
    // An empty file gets its own message and no transfer is started.
    if (*size == 0) {
        StoreError((std::string("The receiver's file ") + name + " is empty.").c_str());
        return false;
    }
    // Bytes left from an earlier exchange could be mistaken for the reply to this command, so they
    // are dropped before it is sent.
    port::PortDiscardInput(Port());
    char line[128];
    std::snprintf(line, sizeof line, "%s,%s,%s,%s,XMODEM\r\n", kSet, "FIL", "DOWNLOAD", name.c_str());
    if (!SendCommand(line)) {
        ErrorFromCode(kErrFile);
        return false;
    }
    return ReceiveXmodem(*size, sink, progress) != 0;
}

// The backslash makes the path start at the root: "" selects the root itself, and a directory is
// found wherever the receiver stood before.
bool MicroZComm::ChangeDirectory(const std::string& directory) {
    char line[96];
    std::snprintf(line, sizeof line, "%s,%s,%s,\\%s\r\n", kSet, "FIL", "CHDIR", directory.c_str());
    if (Acknowledged(Query(line, kMaxReply)))
        return true;
    StoreError((std::string("The receiver has no directory \\") + directory + ": refresh the list.").c_str());
    return false;
}

// The link is set up again for each download, so this does not depend on the state in which the
// last operation left the receiver.
int32_t MicroZComm::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    ReportStatus(entry->name, static_cast<int32_t>(entry->size));
    if (!PrepareLink())
        return 0;
    switch (ReceiverVariant()) {
    case kSeries: return ReceiveComposite(entry, progress);
    case kPlainFiles: return ReceivePlain(entry, progress);
    default:
        StoreError("The receiver did not say how it keeps its files: switch it off and on and try again.");
        return 0;
    }
}

int32_t MicroZComm::ReceivePlain(DeviceFileEntry* entry, IProgress* progress) {
    const std::string name = EntryReceiverName(*entry);
    // Checked before the destination is created, so an unusable name or an unreachable root does
    // not touch the local file.
    if (!IsCommandSafeName(name) || !ChangeDirectory(""))
        return 0;
    FilePtr file = CreateDestination(*entry);
    if (!file)
        return 0;
    const uint32_t total = entry->size;
    const bool ok = DownloadFile(
        name, [&](const uint8_t* data, size_t n) { return std::fwrite(data, 1, n, file.get()) == n; },
        [&](uint32_t done) {
            // The product needs 64 bits, since done * 100 passes 32 bits at about 43 million
            // bytes. The added 1 avoids a division by zero and holds a complete file at 99: 1000
            // of 1000 bytes gives 100000 / 1001.
            ReportProgress(static_cast<int32_t>(uint64_t{done} * 100 / (uint64_t{total} + 1)));
            if (progress)
                progress->OnProgress(done);
        });
    return ok ? FinishDestination(file.get()) : 0;
}

// Builds one local file from several receiver files, strictly front to back: eight fixed bytes,
// the Y file, the ionosphere data, 2240 bytes of almanac, the E file behind its length, and last
// the V file. Nothing is written out of turn, so this order is the file format.
int32_t MicroZComm::ReceiveComposite(DeviceFileEntry* entry, IProgress* progress) {
    const std::string v = EntryReceiverName(*entry);
    const std::string directory = EntryDirectory(*entry);
    // The length matters because the other names are cut out of this one by position.
    // "VSITEA24.123" gives "YSITEA24.123", "ESITEA24.123" and, from positions 6 and 9,
    // "ALM24.123".
    if (v.size() != 12 || !IsCommandSafeName(v) || !IsCommandSafeName(directory)) {
        StoreError("The entry does not name a receiver series: refresh the list.");
        return 0;
    }
    FilePtr file = CreateDestination(*entry);
    if (!file)
        return 0;
    const uint32_t total = entry->size;
    uint32_t written = 0;
    auto write = [&](const void* data, size_t n) {
        if (std::fwrite(data, 1, n, file.get()) != n)
            return false;
        written += static_cast<uint32_t>(n);
        return true;
    };
    // The extra bytes are those received into memory but not yet written, as with the almanac and
    // the E file. Streamed parts are already counted in written and pass 0.
    auto report = [&](uint32_t extra) {
        const uint32_t done = written + extra;
        ReportProgress(static_cast<int32_t>(uint64_t{done} * 100 / (uint64_t{total} + 1)));
        if (progress)
            progress->OnProgress(done);
    };
    auto fileError = [&] {
        ErrorFromCode(kErrFile);
        return 0;
    };
    std::string start;
    PutLe32(&start, 0);
    PutLe32(&start, 2300);
    if (!write(start.data(), start.size()))
        return fileError();

    // The Y file, streamed.
    if (!ChangeDirectory(directory) ||
        !DownloadFile("Y" + v.substr(1), [&](const uint8_t* d, size_t n) { return write(d, n); },
                      [&](uint32_t) { report(0); }))
        return 0;

    // Its failure ends the download, unlike that of the almanac: no filler is written in its
    // place.
    std::optional<std::string> iono = ReadIonosphere();
    if (!iono) {
        ErrorFromCode(CancelSet() ? kErrAborted : kErrNoResponse);
        return 0;
    }
    if (!write(iono->data(), iono->size()))
        return fileError();
    report(0);

    // The day's almanac is taken only whole: a part would shift what follows.
    if (!ChangeDirectory(""))
        return 0;
    std::string almanac;
    const std::string almName = "ALM" + v.substr(6, 2) + "." + v.substr(9, 3);
    const bool haveAlmanac =
        DownloadFile(almName, [&](const uint8_t* d, size_t n) { return almanac.append(reinterpret_cast<const char*>(d), n), true; },
                     [&](uint32_t done) { report(done); }) &&
        almanac.size() == kAlmanacSize;
    // A cancel also leaves the almanac incomplete. Without this test it would look like a missing
    // one, and the download would carry on with zeros.
    if (CancelSet()) {
        ErrorFromCode(kErrAborted);
        return 0;
    }
    // Zeros of the same length keep the E block at its expected place.
    if (!haveAlmanac)
        almanac.assign(kAlmanacSize, '\0');
    if (!write(almanac.data(), almanac.size()))
        return fileError();
    report(0);

    // The E file whole, or only a 0 when the receiver has none.
    if (!ChangeDirectory(directory))
        return 0;
    std::string e;
    bool missing = false;
    const std::string eName = "E" + v.substr(1);
    // A size of 0 and a missing file both leave e empty and the download goes on. A query that
    // failed for another reason ends it, so a lost reply is not recorded as an absent file.
    std::optional<uint32_t> eSize = QueryFile(eName, &missing);
    if (eSize && *eSize > 0 &&
        !DownloadFile(eName, [&](const uint8_t* d, size_t n) { return e.append(reinterpret_cast<const char*>(d), n), true; },
                      [&](uint32_t done) { report(done); }))
        return 0;
    if (!eSize && !missing)
        return 0;
    std::string eBlock;
    // The length comes first, so an absent E file is written as four zero bytes and the V data
    // follows directly.
    PutLe32(&eBlock, static_cast<uint32_t>(e.size()));
    eBlock += e;
    if (!write(eBlock.data(), eBlock.size()))
        return fileError();
    // Only stores the code: the download continues and can still return success.
    if (missing)
        ErrorFromCode(kErrNoEphemeris);

    if (!DownloadFile(v, [&](const uint8_t* d, size_t n) { return write(d, n); }, [&](uint32_t) { report(0); }))
        return 0;
    return FinishDestination(file.get());
}

// Lists the root directory. FIRST returns one file and each NEXT another, until the status field
// starts with NOMA. The caller's list is set only on success.
int32_t MicroZComm::ListFiles(DeviceFileEntry** list) {
    if (!ChangeDirectory(""))
        return 0;
    char line[96];
    std::snprintf(line, sizeof line, "%s,%s,%s,%s,00000000\r\n", kQuery, "FIL", "FIRST", "*.*");
    std::optional<std::string> reply = Query(line, kMaxReply);
    if (!reply)
        return 0;
    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    for (int n = 0; n < kMaxListed; ++n) {
        std::optional<std::string> status = PashField(4, *reply), flags = PashField(11, *reply);
        if (!status || status->rfind("NOMA", 0) == 0 || !flags)
            break;
        if (IsPlainFileFlags(*flags)) {
            std::optional<std::string> name = PashField(6, *reply), sizeField = PashField(12, *reply);
            std::optional<uint32_t> size = sizeField ? FieldNumber(*sizeField) : std::nullopt;
            if (!name || !size)
                break;
            auto* entry = new DeviceFileEntry();
            // A name that could not be put into a later command, or does not fit the entry, is
            // left out and the listing continues.
            if (IsCommandSafeName(*name) && SetEntryReceiverName(entry, *name)) {
                SetEntryText(entry->name, name->c_str());
                entry->size = *size;
                *tail = entry;
                // tail points at the link to fill next, so entries keep the receiver's order
                // without a walk through the list.
                tail = &entry->next;
            } else {
                delete entry;
            }
        }
        // A lost reply discards the whole list, because a partial one would look complete to the
        // caller.
        if (!(reply = Query("$PASHQ,FIL,NEXT\r\n", kMaxReply))) {
            FreeDeviceFileList(head);
            return 0;
        }
    }
    *list = head;
    return 1;
}

int32_t MicroZComm::ListDayDirectories(DeviceFileEntry** list) {
    if (!ChangeDirectory(""))
        return 0;
    char line[96];
    std::snprintf(line, sizeof line, "%s,%s,%s,%s,%d\r\n", kQuery, "FIL", "FIRST", "DAY*.*", 10000);
    std::optional<std::string> reply = Query(line, kMaxReply);
    if (!reply)
        return 0;
    // The directory names are all collected before the first is entered: NEXT names no search, so
    // starting the V file search in between would lose the place in this one.
    std::vector<std::string> directories;
    for (int n = 0; n < kMaxListed; ++n) {
        std::optional<std::string> status = PashField(4, *reply), name = PashField(6, *reply);
        if (!status || status->rfind("NOMA", 0) == 0 || !name)
            break;
        if (IsCommandSafeName(*name))
            directories.push_back(*name);
        if (!(reply = Query("$PASHQ,FIL,NEXT\r\n", kMaxReply)))
            return 0;
    }
    struct Found {
        std::string receiverName;
        uint32_t size;
    };
    // The two vectors run in step: found[i] and series[i] describe the same V file.
    std::vector<Found> found;
    std::vector<SeriesEntry> series;
    for (const std::string& directory : directories) {
        if (!ChangeDirectory(directory))
            break;
        std::snprintf(line, sizeof line, "%s,%s,%s,%s,%d\r\n", kQuery, "FIL", "FIRST", "V*.*", 10000);
        if (!(reply = Query(line, kMaxReply)))
            return 0;
        for (int n = 0; n < kMaxListed; ++n) {
            std::optional<std::string> status = PashField(4, *reply), name = PashField(6, *reply),
                                       sizeField = PashField(12, *reply);
            std::optional<uint32_t> size = sizeField ? FieldNumber(*sizeField) : std::nullopt;
            if (!status || status->rfind("NOMA", 0) == 0 || !name || !size)
                break;
            // A name shorter than the receiver's usual twelve characters is
            // listed with what it holds; one the entry cannot keep is not.
            if (name->size() < kNameField && IsCommandSafeName(*name) && *size <= UINT32_MAX - kSeriesExtra) {
                // The test above keeps this sum within 32 bits: the largest size accepted is
                // 4294967295 - 6560 = 4294960735.
                found.push_back({*name, *size + kSeriesExtra});
                series.push_back({directory, SeriesLetter(*name), DirectorySuffix(directory)});
            }
            if (!(reply = Query("$PASHQ,FIL,NEXT\r\n", kMaxReply)))
                break;
        }
    }
    if (!ChangeDirectory(""))
        return 0;
    // Letters are assigned with the series of all directories at hand. The order must stay as it
    // is, since the loop below pairs both vectors by index.
    RenumberSeries(series);
    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    for (size_t i = 0; i < found.size(); ++i) {
        // The displayed name carries the new letter, while the entry keeps the receiver's own name
        // and directory for later commands.
        const std::string name = SeriesListedName(found[i].receiverName, series[i].letter);
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, name.c_str());
        SetEntryReceiverName(entry, found[i].receiverName);
        SetEntryDirectory(entry, series[i].directory);
        entry->size = found[i].size;
        *tail = entry;
        tail = &entry->next;
    }
    *list = head;
    return 1;
}

// The list is cleared first, so every failure leaves the caller with a null list, never an old
// pointer.
int32_t MicroZComm::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    if (!PrepareLink())
        return 0;
    switch (ReceiverVariant()) {
    case kSeries: return ListDayDirectories(list);
    case kPlainFiles: return ListFiles(list);
    default:
        StoreError("The receiver did not say how it keeps its files: switch it off and on and try again.");
        return 0;
    }
}

// Works in the current directory. The name is checked because a comma or line end in it would
// change the command.
bool MicroZComm::DeleteReceiverFile(const std::string& name) {
    if (!IsCommandSafeName(name)) {
        StoreError((std::string("Not a receiver file name: ") + name).c_str());
        return false;
    }
    char line[128];
    std::snprintf(line, sizeof line, "$PASHS,FIL,DELETE,%s\r\n", name.c_str());
    std::optional<std::string> reply = Query(line, kMaxReply);
    if (Acknowledged(reply))
        return true;
    if (reply)
        StoreError((std::string("The receiver refused to delete ") + name + ".").c_str());
    return false;
}

// Takes the displayed name, which the receiver may not know. A new listing translates it, ignoring
// case, into the stored receiver name and directory.
int32_t MicroZComm::DeleteFile(const char* name) {
    DeviceFileEntry* list = nullptr;
    if (!GetDirectory(&list))
        return 0;
    // A copy, so that the list can be freed before the deletion. Its next pointer is stale from
    // then on and must not be followed.
    std::optional<DeviceFileEntry> target;
    for (const DeviceFileEntry* e = list; e; e = e->next)
        if (::strcasecmp(e->name, name) == 0)
            target = *e;
    FreeDeviceFileList(list);
    if (!target) {
        StoreError((std::string("The receiver holds no file ") + name + ": refresh the list.").c_str());
        return 0;
    }
    return DeleteEntry(*target) ? 1 : 0;
}

// Reads variant_ without asking the receiver, so a GetDirectory must have come first, as in both
// callers.
bool MicroZComm::DeleteEntry(const DeviceFileEntry& entry) {
    const std::string receiverName = EntryReceiverName(entry);
    if (variant_ != kSeries)
        return ChangeDirectory("") && DeleteReceiverFile(receiverName);
    // A series is its V file and, where the receiver has them, its E and Y
    // files: each one there must go.
    if (!ChangeDirectory(EntryDirectory(entry)))
        return false;
    bool ok = DeleteReceiverFile(receiverName);
    // The E and Y names differ from the V name only in the first letter. An absent file is fine,
    // but a failed query counts as a failure, since the file may still be there.
    for (char kind : {'E', 'Y'}) {
        const std::string other = kind + receiverName.substr(1);
        bool missing = false;
        if (QueryFile(other, &missing))
            ok = DeleteReceiverFile(other) && ok;
        else if (!missing)
            ok = false;
    }
    // Going back to the root comes first in the expression, so it happens after a failed deletion
    // as well.
    return ChangeDirectory("") && ok;
}

int32_t MicroZComm::ClearMemory() {
    DeviceFileEntry* list = nullptr;
    if (!GetDirectory(&list))
        return 0;
    // Deleting a series renumbers the letters of the next listing, so every
    // entry goes by what this one listing found.
    bool ok = true;
    // DeleteEntry stands before ok, so one failure does not keep the remaining entries from being
    // deleted.
    for (const DeviceFileEntry* e = list; e; e = e->next)
        ok = DeleteEntry(*e) && ok;
    FreeDeviceFileList(list);
    // Replaces the message of any single failure with one that covers the whole run.
    if (!ok)
        StoreError("Some files could not be deleted: list the receiver to see what is left.");
    return ok ? 1 : 0;
}

}  // namespace nerabell::hlq
