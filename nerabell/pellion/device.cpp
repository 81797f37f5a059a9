/*
 * Drives a receiver over a serial or infrared link and shows its files as the children of a device
 * folder. BeginEnum connects and loads the directory only when a reload is due; deleting and
 * reading the status also go through Connect, which keeps a link that is already up. The methods
 * share connected_ and busy_ as the state of the link, and a cancel flag ends the deletes and the
 * erase early. PellionIrdaFace offers the same device as an infrared one by forwarding its calls.
 */
#include "nerabell/pellion/device.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>

#include "nerabell/core/strings.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/instrumentwait.h"
#include "nerabell/objects/texts.h"
#include "nerabell/pellion/download.h"
#include "platform/os/clock.h"

namespace nerabell::pellion {
namespace {

constexpr int32_t kFlags = 0xA72;
constexpr int32_t kCapabilities = 0xF2A70;
constexpr uint32_t kDefaultWord = 0x42A10;
constexpr size_t kIrdaNameBytes = 22;
constexpr auto kEraseBound = std::chrono::seconds(85);

// The longest a silent receiver is searched for: two identifications with
// the wake-up between them.
constexpr std::chrono::seconds kConnectLimit{41};
constexpr int32_t kTextStopping = 251;
constexpr int32_t kTextLoading = 361;

// A prompt group, closed when the scope ends.
class PromptGroup {
public:
    // Takes a null prompt too and then does nothing; a caller tests the group before it uses the
    // arrow.
    explicit PromptGroup(IPrompt* prompt) : prompt_(prompt) {
        if (prompt_)
            prompt_->PushPlace();
    }
    ~PromptGroup() {
        if (prompt_)
            prompt_->PopPlace();
    }
    IPrompt* operator->() const { return prompt_; }
    explicit operator bool() const { return prompt_ != nullptr; }

private:
    IPrompt* prompt_;
};

std::atomic<StatusWindow> gStatusWindow{nullptr};

constexpr size_t kFormatChars = 50;

// The first `count` characters of UTF-8 text.
std::string_view FirstChars(std::string_view text, size_t count)
{
    // The inner loop steps over a lead byte and the continuation bytes after it (10xxxxxx), so a
    // cut does not fall inside a character; a two-byte letter counts as one.
    size_t i = 0;
    for (size_t chars = 0; i < text.size() && chars < count; ++chars)
        do
            ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80);
    return text.substr(0, i);
}

// One field's text through its own format (see StatusTexts).
std::string FormatValue(std::string_view field, bool isText, const std::string& value)
{
    // The format is read here by hand and not given to printf, so a wrong one can do no more than
    // show itself: a second conversion, a kind that does not match the value, or a width over two
    // digits returns the format as text. With 42, %5d gives three spaces and 42, %05d gives 00042
    // and %-5d puts the spaces behind.
    const std::string_view format = FirstChars(field, kFormatChars);
    std::string out;
    bool converted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool left = false, zeros = false;
        for (; j < format.size() && (format[j] == '-' || format[j] == '0'); ++j)
            (format[j] == '-' ? left : zeros) = true;
        size_t width = 0, digits = 0;
        // Up to three digits are read so that the third can be noticed: %100d stops with digits at
        // 3 and is refused, so an accepted width stays below 100.
        for (; j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3; ++j, ++digits)
            width = width * 10 + static_cast<size_t>(format[j] - '0');
        const char kind = j < format.size() ? format[j] : '\0';
        const bool fits = isText ? kind == 's' : (kind == 'd' || kind == 'i' || kind == 'u');
        if (converted || !fits || digits > 2)
            return std::string(format);
        converted = true;
        std::string padded = value;
        if (padded.size() < width) {
            const size_t pad = width - padded.size();
            if (left)
                padded.append(pad, ' ');
            else
                padded.insert(0, pad, zeros && !isText ? '0' : ' ');
        }
        out += padded;
        i = j;
    }
    return out;
}

std::string FormatField(std::string_view format, const std::string& text) { return FormatValue(format, true, text); }
std::string FormatField(std::string_view format, uint32_t number)
{
    // Converted as unsigned even for %d: 3000000000 stays 3000000000.
    return FormatValue(format, false, std::to_string(number));
}

void AddText(IPrompt* prompt, int32_t id)
{
    if (prompt)
        prompt->AddText(com::Bstr(LoadBstr(static_cast<uint32_t>(id))).Get());
}

}  // namespace

StatusFormats DefaultStatusFormats()
{
    return {"%s", "%s", "%s", "%d bytes", "%d bytes", "%d bytes", "%d"};
}

std::array<std::string, 7> StatusTexts(const PellionStatus& status, const StatusFormats& formats)
{
    // The first three formats take text and the other four take numbers, in this order;
    // DefaultStatusFormats has to match it.
    return {FormatField(formats[0], status.productId),  FormatField(formats[1], status.serialNumber),
            FormatField(formats[2], status.firmware),   FormatField(formats[3], status.used),
            FormatField(formats[4], status.free),       FormatField(formats[5], status.total),
            FormatField(formats[6], status.files)};
}

void SetStatusWindow(StatusWindow window) { gStatusWindow = window; }

PellionDevice::PellionDevice(int32_t nameId, int32_t filterId, int32_t iconId)
    : nameId_(nameId), filterId_(filterId), iconId_(iconId), link_([this] { Disconnect(); })
{
}

PellionDevice::~PellionDevice() { link_.Close(); }

HRESULT PellionDevice::Initialize(os::HWND owner, LPCOLESTR parentPath)
{
    ClearCancel();
    owner_ = owner;
    InitModel(owner, parentPath, nameId_, iconId_, filterId_);
    SetCommSettings(static_cast<int32_t>(kDefaultWord));
    link_.Close();
    connected_ = busy_ = highSpeed_ = false;
    return S_OK;
}

HRESULT PellionDevice::Terminate()
{
    ClearCancel();
    if (highSpeed_) {
        PromptGroup group(Prompt());
        AddText(Prompt(), kTextStopping);
        // The receiver may have been disconnected since; Connect returns at once when it is not,
        // and the power is turned off only if it can be reached.
        if (SUCCEEDED(Connect()))
            link_.PowerOff();
    }
    Disconnect();
    return OldDevices::Terminate();
}

HRESULT PellionDevice::QueryInterface(REFIID riid, void** object)
{
    if (object && (riid == IID_IIrDAInfo || riid == IID_IIrDAInfoEx)) {
        *object = IrdaFace();
        // The infrared face has no count of its own, so the reference is taken on the device.
        AddRef();
        return S_OK;
    }
    return OldDevices::QueryInterface(riid, object);
}

HRESULT PellionDevice::GetFlags(int32_t* flags) { return flags ? (*flags = kFlags, S_OK) : E_INVALIDARG; }

HRESULT PellionDevice::GetAttributes(int32_t* attributes)
{
    if (attributes)
        *attributes = 0;
    return E_NOTIMPL;
}

HRESULT PellionDevice::GetCommCapabilities(int32_t* capabilities)
{
    return capabilities ? (*capabilities = kCapabilities, S_OK) : E_INVALIDARG;
}

HRESULT PellionDevice::CreateDirectory(LPCOLESTR, IDirectoryInfo**) { return E_NOTIMPL; }
HRESULT PellionDevice::Copy(ISystemInfo* source) { return CopyEx(source, nullptr); }
HRESULT PellionDevice::CopyEx(ISystemInfo*, IProgress*) { return E_NOTIMPL; }
HRESULT PellionDevice::WriteProtect() { return E_NOTIMPL; }
HRESULT PellionDevice::WriteEnable() { return E_NOTIMPL; }
HRESULT PellionDevice::Defragment() { return E_NOTIMPL; }

LinkSettings PellionDevice::CurrentSettings()
{
    // Read anew for each connection, so a changed port, word or infrared name counts from the next
    // connection on.
    LinkSettings s;
    int32_t word = 0, port = 0;
    GetCommSettings(&word);
    GetPort(&port);
    s.word = static_cast<uint32_t>(word);
    s.port = port;
    s.irdaName = irdaName_;
    return s;
}

HRESULT PellionDevice::Connect()
{
    ClearCancel();
    if (connected_)
        return S_OK;
    // Set before the attempt, because Disconnect does nothing without it: the callback given to
    // link_ can then still close a link that is half open. A failed attempt takes it back.
    connected_ = true;
    const HRESULT hr = ConnectLink();
    if (FAILED(hr)) {
        connected_ = false;
        link_.Close();
    }
    return hr;
}

HRESULT PellionDevice::Disconnect()
{
    if (connected_) {
        connected_ = false;
        ClearCancel();
        link_.Close();
    }
    return S_OK;
}

HRESULT PellionDevice::ConnectLink()
{
    if (busy_)
        return E_FAIL;
    busy_ = true;
    HRESULT hr = E_FAIL;
    {
        InstrumentWait shown(*this, kConnectLimit);
        const LinkSettings settings = CurrentSettings();
        // A word that names neither kind leaves hr at E_FAIL without opening anything. Serial
        // links start at 9600; infrared passes 0 and only identifies.
        const auto kind = LinkKindOf(settings.word);
        if (kind == LinkKind::kSerial) {
            shown.Trying(9600);
            hr = link_.Open(settings, 9600);
            if (SUCCEEDED(hr))
                hr = link_.ConnectSerial(true);
        } else if (kind == LinkKind::kIrda) {
            hr = link_.Open(settings, 0);
            if (SUCCEEDED(hr))
                hr = link_.Identify();
        }
    }
    busy_ = false;
    // A search the user stopped is no failed connection.
    return FAILED(hr) && CancelSet() ? E_ABORT : hr;
}

HRESULT PellionDevice::BeginEnum()
{
    ClearCancel();
    HRESULT hr = S_OK;
    if (NeedsReload()) {
        hr = Connect();
        // A failed connection returns before the base enumeration has begun; a failed load still
        // begins it, so the caller has to look at the result.
        if (FAILED(hr))
            return hr;
        hr = LoadDirectory();
    }
    OldDevices::BeginEnum();
    return hr;
}

HRESULT PellionDevice::LoadDirectory()
{
    HRESULT hr = S_OK;
    link_.BeginOperation();
    // Through the base's enumeration: this model's own would list the
    // receiver again.
    while (true) {
        // Starts the enumeration again for each child, because removing one changes the list being
        // walked; the first is taken until none is left.
        com::Ptr<ISystemInfo> child;
        OldDevices::BeginEnum();
        const bool any = SUCCEEDED(OldDevices::Next(child.Out()));
        OldDevices::EndEnum();
        if (!any)
            break;
        RemoveChild(child.Get());
    }
    MemorySummary summary;
    hr = link_.RequestMemorySummary();
    if (SUCCEEDED(hr))
        hr = link_.ReadMemorySummary(&summary);
    // An empty receiver is not asked for its directory and counts as loaded.
    if (SUCCEEDED(hr) && summary.files != 0) {
        PromptGroup group(Prompt());
        AddText(Prompt(), kTextLoading);
        if (group)
            group->AddProgress(summary.files);
        hr = link_.RequestDirectory("");
        const std::u16string directory = std::u16string(Path().View());
        // As many entries are read as the summary promised, so the summary has to come first. An
        // entry without a name is an error and ends the load.
        for (int i = 0; SUCCEEDED(hr) && i < summary.files; ++i) {
            DirectoryEntry entry;
            hr = link_.ReadDirectoryEntry(&entry);
            if (SUCCEEDED(hr) && entry.name.empty())
                hr = E_FAIL;
            if (FAILED(hr))
                break;
            if (group)
                group->SetProgress(i);
            auto* object = new PellionObject();
            const HRESULT made = object->Initialize(entry, directory, this);  // counts from 0
            // Wrapped before made is looked at, so an object that could not be initialized is
            // released here instead of leaking.
            auto child = com::Ptr<ISystemInfo>::Share(static_cast<IFileInfoEx*>(object));
            if (SUCCEEDED(made))
                AddChild(child.Get());
        }
    }
    // A failed load leaves the reload mark set and closes the link: the next BeginEnum connects
    // and starts from an empty list again.
    if (FAILED(hr))
        Disconnect();
    else
        ClearNeedsReload();
    return hr;
}

HRESULT PellionDevice::DeleteChildren(ISystemInfo** children, int32_t count)
{
    if (!children || count < 0)
        return E_INVALIDARG;
    ClearCancel();
    HRESULT result = Connect();
    if (FAILED(result))
        return result;
    link_.BeginOperation();
    for (int32_t i = 0; i < count && !CancelSet(); ++i) {
        com::Bstr name;
        if (!children[i] || FAILED(children[i]->GetName(name.Out())))
            continue;
        // The receiver acknowledges a delete on a serial link; its silence
        // is a failure the pane reports.
        const HRESULT hr = link_.SendDelete(DeviceName(name.Utf8()));
        // Goes on with the other files; the last failure is the one returned.
        if (FAILED(hr))
            result = hr;
        Pause(std::chrono::milliseconds(100));
    }
    // Also after a cancel or a failure, since some files may already be gone.
    Refresh();
    return CancelSet() ? E_ABORT : result;
}

HRESULT PellionDevice::DeleteAll()
{
    ClearCancel();
    HRESULT hr = Connect();
    if (FAILED(hr))
        return hr;
    link_.BeginOperation();
    PromptGroup group(Prompt());
    if (group)
        group->AddProgress(static_cast<int32_t>(kEraseBound.count()));
    hr = link_.SendDelete(kEraseAllName);
    os::Clock& clock = os::CurrentClock();
    const auto start = clock.Monotonic();
    // Each failed read is taken as no answer yet, so the loop keeps asking until a reply, a cancel
    // or the bound; if the erase command could not be sent it is not entered. At 12.7 s the
    // progress shows 12; after more than 85 s it gives up.
    while (SUCCEEDED(hr) && FAILED(link_.ReadEraseReply())) {
        const auto elapsed = clock.Monotonic() - start;
        if (CancelSet())
            hr = E_ABORT;
        else if (elapsed > kEraseBound)
            hr = E_FAIL;  // no completion: the memory may be only partly erased
        else if (group)
            group->SetProgress(static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
    }
    Refresh();
    return hr;
}

HRESULT PellionDevice::ShowStatus()
{
    const HRESULT hr = Connect();
    if (FAILED(hr))
        return hr;
    // Loaded once, so the pointer tested is the pointer called even if another is set in between.
    const StatusWindow window = gStatusWindow.load();
    if (!window)
        return E_NOTIMPL;
    window(owner_, *this);
    return S_OK;
}

PellionStatus PellionDevice::ReadStatus()
{
    PellionStatus status;
    MemorySummary summary;
    // A failing step leaves the figures at their initial values, while the identity is still
    // filled in from the last one the link knows. The total is the sum of used and free.
    if (SUCCEEDED(Connect())) {
        link_.BeginOperation();
        if (SUCCEEDED(link_.RequestMemorySummary()) && SUCCEEDED(link_.ReadMemorySummary(&summary))) {
            status.used = summary.used;
            status.free = summary.free;
            status.total = summary.used + summary.free;
            status.files = summary.files;
        }
    }
    const Identity& id = link_.LastIdentity();
    status.productId = id.productId;
    status.serialNumber = id.serialNumber;
    status.firmware = id.firmware;
    return status;
}

HRESULT PellionDevice::SetIrdaDevice(LPCOLESTR name)
{
    std::string narrow = com::WideToUtf8(name);
    // An empty name is refused and the old one stays; a longer one is cut to 22 bytes, not
    // refused.
    if (narrow.empty())
        return E_FAIL;
    if (narrow.size() > kIrdaNameBytes)
        narrow.resize(kIrdaNameBytes);
    irdaName_ = narrow;
    return S_OK;
}

HRESULT PellionDevice::GetIrdaDevice(BSTR* name)
{
    if (!name)
        return E_INVALIDARG;
    *name = com::AllocBstrUtf8(irdaName_);
    return S_OK;
}

HRESULT PellionDevice::CheckIrdaDevice(LPCOLESTR name)
{
    // substr on a shorter name gives what there is and does not throw, so MS or an empty name
    // simply fails the test.
    const std::u16string_view n = com::WideView(name);
    return n.substr(0, 3) == u"MSD" || n.substr(0, 3) == u"MTV" ? S_OK : E_FAIL;
}

// The infrared face.

IDeviceInfo& PellionIrdaFace::Model() { return *device_.DeviceFace(); }
// Identity and lifetime belong to the device: a pointer to this face keeps the whole device alive,
// and asking it for an interface gives the same answer as asking the device.
HRESULT PellionIrdaFace::QueryInterface(REFIID riid, void** object) { return device_.QueryInterface(riid, object); }
ULONG PellionIrdaFace::AddRef() { return device_.AddRef(); }
ULONG PellionIrdaFace::Release() { return device_.Release(); }
// From here on the calls go through the device's main face, so both faces share one list of
// children, one port and one connection.
HRESULT PellionIrdaFace::GetFlags(int32_t* v) { return Model().GetFlags(v); }
HRESULT PellionIrdaFace::GetName(BSTR* v) { return Model().GetName(v); }
HRESULT PellionIrdaFace::GetPath(BSTR* v) { return Model().GetPath(v); }
HRESULT PellionIrdaFace::GetIcon(BSTR* v) { return Model().GetIcon(v); }
HRESULT PellionIrdaFace::GetAttributes(int32_t* v) { return Model().GetAttributes(v); }
HRESULT PellionIrdaFace::SetName(LPCOLESTR v) { return Model().SetName(v); }
HRESULT PellionIrdaFace::CreateDirectory(LPCOLESTR n, IDirectoryInfo** c) { return Model().CreateDirectory(n, c); }
HRESULT PellionIrdaFace::FindChild(LPCOLESTR n, ISystemInfo** c) { return Model().FindChild(n, c); }
HRESULT PellionIrdaFace::AddChild(ISystemInfo* c) { return Model().AddChild(c); }
HRESULT PellionIrdaFace::RemoveChild(ISystemInfo* c) { return Model().RemoveChild(c); }
HRESULT PellionIrdaFace::Copy(ISystemInfo* s) { return Model().Copy(s); }
HRESULT PellionIrdaFace::BeginEnum() { return Model().BeginEnum(); }
HRESULT PellionIrdaFace::Next(ISystemInfo** c) { return Model().Next(c); }
HRESULT PellionIrdaFace::EndEnum() { return Model().EndEnum(); }
HRESULT PellionIrdaFace::DeleteChildren(ISystemInfo** c, int32_t n) { return Model().DeleteChildren(c, n); }
HRESULT PellionIrdaFace::DeleteAll() { return Model().DeleteAll(); }
HRESULT PellionIrdaFace::Refresh() { return Model().Refresh(); }
HRESULT PellionIrdaFace::GetFileFilter(BSTR* v) { return Model().GetFileFilter(v); }
HRESULT PellionIrdaFace::GetCommCapabilities(int32_t* v) { return Model().GetCommCapabilities(v); }
HRESULT PellionIrdaFace::GetCommSettings(int32_t* v) { return Model().GetCommSettings(v); }
HRESULT PellionIrdaFace::SetCommSettings(int32_t v) { return Model().SetCommSettings(v); }
HRESULT PellionIrdaFace::GetPort(int32_t* v) { return Model().GetPort(v); }
HRESULT PellionIrdaFace::SetPort(int32_t v) { return Model().SetPort(v); }
HRESULT PellionIrdaFace::WriteProtect() { return Model().WriteProtect(); }
HRESULT PellionIrdaFace::WriteEnable() { return Model().WriteEnable(); }
HRESULT PellionIrdaFace::Connect() { return Model().Connect(); }
HRESULT PellionIrdaFace::Disconnect() { return Model().Disconnect(); }
HRESULT PellionIrdaFace::ShowStatus() { return Model().ShowStatus(); }
HRESULT PellionIrdaFace::Defragment() { return Model().Defragment(); }
// The name is kept by the device itself, so these two calls skip Model().
HRESULT PellionIrdaFace::GetIrdaDevice(BSTR* name) { return device_.GetIrdaDevice(name); }
HRESULT PellionIrdaFace::SetIrdaDevice(LPCOLESTR name) { return device_.SetIrdaDevice(name); }
HRESULT PellionIrdaFace::GetIrdaDeviceName(BSTR* name)
{
    // A fixed text, whatever name SetIrdaDevice stored.
    return name ? (*name = com::AllocBstrUtf8("GPS RECEIVER"), S_OK) : E_INVALIDARG;
}
HRESULT PellionIrdaFace::CheckIrdaDevice(LPCOLESTR name) { return PellionDevice::CheckIrdaDevice(name); }

}  // namespace nerabell::pellion
