/*
 * Plays the host side of the scripted ACK/NAK instrument: a command block goes out, then either
 * file data follows it or a reply is read block by block. The model puts these exchanges behind
 * the object tree's calls; CopyEx and a reloading BeginEnum go through Connect first, then use the
 * protocol it stored. Cancelling works through a flag that the block loops poll, so it must be
 * cleared before a new transfer starts.
 */
#include "nerabell/objects/testing/ackprotocol.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/core/strings.h"
#include "nerabell/objects/testing/ackframe.h"
#include "nerabell/objects/texts.h"

namespace simdev {

using namespace nerabell;

namespace {

std::atomic<uint8_t> g_commandSeq{0};

// A reply block is asked for again this often: on a line that damages one
// byte in a thousand, one block in eight arrives damaged.
constexpr int kBlockRetries = 10;

// Succeeds only when the whole text is a decimal number that fits 32 bits: "120" passes, while "",
// "12a", "-1" and "4294967296" fail.
bool Number(std::string_view text, uint32_t* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

AckNakProtocol::AckNakProtocol(const SerialSettings* settings, int32_t readTimeoutMs) : CommBase(settings) {
    SetReadTimeout(readTimeoutMs);
}

int32_t AckNakProtocol::PrepareLink() {
    if (LinkReady())
        return 1;
    if (!OpenPort())
        return 0;
    SetLinkReady(true);
    return 1;
}

int32_t AckNakProtocol::SendFiles(const LocalFileRecord* list) {
    for (; list; list = list->next)
        if (!SendFile(list->path))
            return 0;
    return 1;
}

int32_t AckNakProtocol::SendFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        StoreError((std::string("Cannot read ") + path).c_str());
        return 0;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string name = std::filesystem::path(path).filename().string();
    ReportStatus(name.c_str(), static_cast<int32_t>(bytes.size()));
    if (!Command("PUT " + name + " " + std::to_string(bytes.size())))
        return 0;
    uint8_t seq = 1;
    auto send = [&](const std::string& payload) {
        if (CancelSet()) {
            StoreError("The transfer was cancelled.");
            return false;
        }
        const std::string block = EncodeBlock(seq++, payload);
        if (SendBlock(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int32_t>(block.size())))
            return true;
        StoreError(CancelSet() ? "The transfer was cancelled." : "The instrument did not take the file.");
        return false;
    };
    for (size_t sent = 0; sent < bytes.size();) {
        // One payload byte goes to the '+', which keeps a data block from being empty, as an empty
        // block marks the end. A file of 300 bytes goes out as 127, 127 and 46 bytes with progress
        // 42, 84 and 100; an empty file skips the loop and sends just the end block.
        const std::string chunk = bytes.substr(sent, kPayload - 1);
        if (!send("+" + chunk))
            return 0;
        sent += chunk.size();
        ReportProgress(static_cast<int32_t>(uint64_t{sent} * 100 / bytes.size()));
    }
    if (!send(""))  // the end: the instrument keeps the file now
        return 0;
    ReportProgress(100);
    return 1;
}

bool AckNakProtocol::Command(const std::string& text) {
    if (!PrepareLink())
        return false;
    // Bytes left over from a reply that was given up midway would otherwise be taken for the start
    // of this command's reply.
    port::PortFlushRx(Port());
    uint8_t seq = ++g_commandSeq;
    // Skips 0 when the counter wraps, so 255 is followed by 1. The counter is shared by all
    // protocol objects, so a new connection does not start it again.
    if (seq == 0)
        seq = ++g_commandSeq;
    const std::string block = EncodeBlock(seq, text);
    return SendBlock(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int32_t>(block.size())) != 0;
}

// Hands each new payload to `take` in order until the empty end block arrives; false from `take`
// ends the reply as failed. Unlike command numbers, block numbers do pass through 0 after 255.
template <class Take>
bool AckNakProtocol::Reply(Take take) {
    uint8_t expected = 1;
    int failures = 0;
    std::string bytes(kBlockSize, '\0');
    auto* buffer = reinterpret_cast<uint8_t*>(bytes.data());
    const auto sound = [](const uint8_t* b, int32_t n) {
        return DecodeBlock(std::string_view(reinterpret_cast<const char*>(b), static_cast<size_t>(n))).has_value();
    };
    for (;;) {
        if (CancelSet()) {
            StoreError("The transfer was cancelled.");
            return false;
        }
        if (!ReceiveBlock(buffer, static_cast<int32_t>(kBlockSize), sound)) {
            // Counts failures in a row, as a good block sets the count back to 0: nine are
            // tolerated, the tenth gives up.
            if (CancelSet() || ++failures >= kBlockRetries)
                return false;
            continue;
        }
        failures = 0;
        // Dereferenced without a test: this relies on ReceiveBlock succeeding only for bytes that
        // `sound` accepted.
        const Block block = *DecodeBlock(bytes);
        if (block.seq == static_cast<uint8_t>(expected - 1))
            continue;  // sent again after our ACK was lost
        if (block.seq != expected) {
            StoreError("The instrument's blocks are out of step.");
            return false;
        }
        ++expected;
        if (block.payload.empty())
            return true;
        if (!take(block.payload))
            return false;
    }
}

int32_t AckNakProtocol::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    std::string listing;
    // Payloads are joined before the split into lines, because a line may run across a block
    // border.
    if (!Command("DIR") || !Reply([&](const std::string& p) { return listing += p, true; }))
        return 0;
    DeviceFileEntry** tail = list;
    int32_t index = 0;
    for (size_t at = 0; at < listing.size();) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        const size_t t1 = line.find('\t'), t2 = line.rfind('\t');
        uint32_t size = 0, attributes = 0;
        // A line is name, tab, size, tab, attributes: with A.TXT, 120 and 32 the tabs are at 5 and
        // 9. A line with fewer than two tabs or a bad number is passed over and uses up no tag.
        if (t1 == std::string::npos || t1 == t2 || !Number(std::string_view(line).substr(t1 + 1, t2 - t1 - 1), &size) ||
            !Number(std::string_view(line).substr(t2 + 1), &attributes))
            continue;
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, line.substr(0, t1).c_str());
        entry->size = size;
        entry->attributes = static_cast<uint8_t>(attributes);
        entry->tag = index++;
        *tail = entry;
        tail = &entry->next;
    }
    return 1;
}

int32_t AckNakProtocol::ReceiveFile(DeviceFileEntry* entry) { return ReceiveFile(entry, nullptr); }

int32_t AckNakProtocol::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    if (!Command(std::string("GET ") + entry->name))
        return 0;
    // Opened only once the command got through, since "wb" empties an existing file at once; the
    // pointer closes it on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(entry->localPath, "wb"), &std::fclose);
    if (!file) {
        StoreError((std::string("Cannot write ") + entry->localPath).c_str());
        return 0;
    }
    bool headed = false;
    uint32_t size = 0, got = 0;
    const bool ok = Reply([&](const std::string& payload) {
        // The first payload is a header, such as "OK 300" with the size, or "ER " and the
        // instrument's message; the payloads after it are file data.
        if (!headed) {
            headed = true;
            if (payload.rfind("OK ", 0) != 0 || !Number(std::string_view(payload).substr(3), &size)) {
                StoreError(payload.rfind("ER ", 0) == 0 ? payload.substr(3).c_str() : "Unexpected reply.");
                return false;
            }
            ReportStatus(entry->name, static_cast<int32_t>(size));
            return true;
        }
        if (std::fwrite(payload.data(), 1, payload.size(), file.get()) != payload.size()) {
            StoreError((std::string("Cannot write ") + entry->localPath).c_str());
            return false;
        }
        got += static_cast<uint32_t>(payload.size());
        // Multiplied in 64 bits, as got * 100 would overflow 32 bits from about 43 MB; a size of 0
        // must not be divided by.
        ReportProgress(size ? static_cast<int32_t>(uint64_t{got} * 100 / size) : 100);
        if (progress)
            progress->OnProgress(got);
        return true;
    });
    if (!ok)
        return 0;
    // Without the `headed` test, a reply of just the end block would pass as an empty file, both
    // counts being 0.
    if (!headed || got != size) {
        StoreError("The file arrived incomplete.");
        return 0;
    }
    // Buffered data may fail to reach the file only now, and the result of fclose in the deleter
    // is dropped.
    if (std::fflush(file.get()) != 0) {
        StoreError((std::string("Cannot write ") + entry->localPath).c_str());
        return 0;
    }
    ReportProgress(100);
    return 1;
}

SimModel::~SimModel() { protocol_.reset(); }

HRESULT SimModel::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, 4502, 4830, 4503);
}

HRESULT SimModel::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0x1A78;
    return S_OK;
}

HRESULT SimModel::ShowStatus() {
    ++statusShown_;
    return S_OK;
}

HRESULT SimModel::DeleteAll() {
    ++memoryCleared_;
    return S_OK;
}

HRESULT SimModel::CopyEx(ISystemInfo* source, IProgress* progress) {
    com::Bstr path;
    if (!source || FAILED(source->GetPath(path.Out())) || !path.Get())
        return E_INVALIDARG;
    ULONG size = 0;
    if (auto file = com::QueryOf<IFileInfo>(source, IID_IFileInfo))
        file->GetSize(&size);
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(Prompt());
    if (prompt)
        prompt->PushPlace();
    bool done = false;
    if (SUCCEEDED(Connect()) && Protocol()) {
        if (prompt) {
            prompt->AddProgress(100);
            const com::Bstr cancel(LoadBstr(kTextCancel));
            prompt->AddButton(cancel.Get(), ResponseFace(), prompt::kRespondCancel);
        }
        Protocol()->SetProgressCallback([&](int32_t percent) {
            if (prompt)
                prompt->SetProgress(percent);
            // With a source of 2000 bytes, 50 percent is passed on as 1000; a source without
            // IFileInfo leaves size at 0 and reports 0.
            if (progress)
                progress->OnProgress(static_cast<ULONG>(uint64_t{size} * static_cast<uint64_t>(percent) / 100));
        });
        ClearCancel();
        done = Protocol()->SendFile(path.Utf8().c_str()) != 0;
        // The callback refers to locals of this call, so it must be removed before they go.
        Protocol()->SetProgressCallback({});
        Refresh();  // the listing is read again
    }
    if (prompt)
        prompt->PopPlace();
    if (done)
        return S_OK;
    return CancelSet() ? E_ABORT : E_FAIL;
}

HRESULT SimModel::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = 0xB2A7F;
    return S_OK;
}

HRESULT SimModel::Connect() {
    if (Protocol())
        return S_OK;
    auto protocol = std::make_unique<AckNakProtocol>(&Serial(), readTimeoutMs_);
    protocol->SetPrompt(Prompt());
    ClearCancel();
    // The protocol is stored only with its link up, so after a failure Protocol() is still null
    // and the next call tries again.
    if (!protocol->PrepareLink())
        return E_FAIL;
    SetProtocol(std::move(protocol));
    return S_OK;
}

HRESULT SimModel::Disconnect() {
    if (!Protocol())
        return E_FAIL;
    Protocol()->EndOperation();
    SetProtocol(nullptr);
    return S_OK;
}

HRESULT SimModel::BeginEnum() {
    // Only a listing marked for reload costs a DIR command; otherwise the entries already held are
    // enumerated.
    if (NeedsReload()) {
        ClearNeedsReload();
        if (HRESULT hr = Connect(); FAILED(hr))
            return hr;
        DeviceFileEntry* list = nullptr;
        if (!Protocol()->GetDirectory(&list))
            return E_FAIL;
        if (HRESULT hr = SetDirectoryList(list); FAILED(hr))
            return hr;
    }
    return OldDevices::BeginEnum();
}

}  // namespace simdev
