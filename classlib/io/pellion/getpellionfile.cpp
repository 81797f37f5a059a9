/*
 * Turns a receiver file, on disk or in memory, into a receiver or an orbit loader. The factories
 * first test the file type in the common header and give null for another type; once that test
 * passes, a failure while building the reader comes out as an exception. The receiver's
 * constructor checks the header and site record, opens the frames, scans their times, and then
 * fills in the site and the version fields. The source's name matters even for bytes in memory,
 * because a site without a name takes its own from it.
 */
#include "classlib/io/pellion/getpellionfile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/base/bytefield.h"
#include "classlib/io/native/nfilehdr.h"
#include "platform/os/textcase.h"

namespace kestrova {
namespace {

constexpr const char* kModule = "classlib/io/getpellionfile";

// Runs make and lets through only NCException types. A null from the nothrow new, or a foreign
// exception such as std::bad_alloc from inside a constructor, becomes error code 0 with this
// module's name.
template <class T>
T* factory(auto make)
{
    try {
        T* p = make();
        if (!p)
            throw NCException(0, kModule, __LINE__, nullptr, nullptr, nullptr);
        return p;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        throw NCException(0, kModule, __LINE__, nullptr, nullptr, nullptr);
    }
}

// A fixed-size text field up to its first NUL.
NCString fieldText(const unsigned char* p, int size)
{
    // Without a NUL, find returns p + size, so a text that fills its field is kept whole and
    // nothing past the field is read.
    const auto* end = std::find(p, p + size, 0);
    return NCString(std::string(p, end).c_str());
}

// The file name without folder (either separator) and extension.
NCString baseName(const NString& name)
{
    std::string s = name.Chars();
    const size_t slash = s.find_last_of("/\\");
    // The folder goes first, so a dot in a folder name is not taken for the extension: "a.b/c"
    // gives "c", not "a".
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    const size_t dot = s.find_last_of('.');
    if (dot != std::string::npos)
        s.erase(dot);
    return NCString(s.c_str());
}

// A stream over the bytes held in memory up to the end of the site record:
// the header and the record read from it as from the whole file.
std::istringstream headStream(const std::vector<unsigned char>& bytes)
{
    // At most 71 + 96 = 167 bytes are copied, however long the file is; shorter input gives a
    // shorter stream and the reads from it fail.
    const size_t n = std::min<size_t>(bytes.size(), PellionSiteRecord::kOffset + PellionSiteRecord::kSize);
    return std::istringstream(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
                              std::ios::binary);
}

bool isPellion(const NCMCSource& source)
{
    if (source.InMemory()) {
        std::istringstream in = headStream(*source.bytes);
        VFileHeader h;
        return h.Read(in) && h.FileType() == NPellionReceiver::kFileType;
    }
    // A file that cannot be opened or read counts as another type, so the type tests answer 0
    // instead of throwing.
    try {
        NCBinaryFile f(source.name, NCFile::ModeOf(std::ios::in));
        VFileHeader h;
        return ReadFileHeaderAtStart(f, &h) && h.FileType() == NPellionReceiver::kFileType;
    } catch (...) {
        return false;
    }
}

// The header and site record; false when the header is no Pellion one.
bool readHeaderAndSite(std::istream& in, unsigned char* record)
{
    VFileHeader h;
    if (!in || !h.Read(in) || h.FileType() != NPellionReceiver::kFileType)
        return false;
    // seekg does nothing on a stream whose fail bit is set, so flags left by the header read are
    // dropped first.
    in.clear();
    in.seekg(PellionSiteRecord::kOffset);
    in.read(reinterpret_cast<char*>(record), PellionSiteRecord::kSize);
    // A file that ends inside the site record is refused, so the caller never goes on with a
    // partly filled record.
    return in.gcount() == PellionSiteRecord::kSize;
}

bool readHeaderAndSite(const NCMCSource& source, unsigned char* record)
{
    if (source.InMemory()) {
        std::istringstream in = headStream(*source.bytes);
        return readHeaderAndSite(in, record);
    }
    std::ifstream in(source.name.Chars(), std::ios::binary);
    return readHeaderAndSite(in, record);
}

}  // namespace

NCTList<NNote> NPellionSiteObs::GetNotes() const { return notes_; }

void NPellionSiteObs::SetNotes(const NCTList<NNote>& notes)
{
    if (&notes != &notes_)
        notes_ = notes;
}

bool IsPellionFile(const NString& name) { return isPellion(NCMCSource(name)); }

int GetPellionReceiverType(const NString& name) { return IsPellionFile(name) ? 48 : 0; }
int GetPellionOrbitType(const NString& name) { return IsPellionFile(name) ? 49 : 0; }

NPellionReceiver::NPellionReceiver(const NCMCSource& source)
    : NCMCReceiver(NoScan{}), name_(source.name.Chars())
{
    unsigned char record[PellionSiteRecord::kSize] = {};
    if (!readHeaderAndSite(source, record))
        throw NXReceiver(NXReceiver::kCannotRead);
    try {
        file_.Open(source);
        typeCode = 48;
        header.size = static_cast<uint32_t>(file_.GetSize());
    } catch (const NXCMCFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
    // The scan must come before ReadSite, which copies the header's first and last epoch into the
    // site's start and end.
    ScanFileTimes();
    ReadSite(record);
    // The result is ignored on purpose: a file without a version message is still a valid receiver
    // file.
    ReadVersionInfo();
}

void NPellionReceiver::ReadSite(const unsigned char* r)
{
    using R = PellionSiteRecord;
    const int kind = r[R::kKind];
    header.antennaType = kind == 1 ? "Pellion_Slant" : kind == 2 ? "Pellion_Vert" : "<None>";
    auto site = std::make_unique<NPellionSiteObs>();
    site->name = fieldText(r + R::kName, R::kTextSize);
    if (site->name.Length() == 0)
        site->name = baseName(name_);
    site->number = fieldText(r + R::kNumber, R::kTextSize);
    // Lengths are stored in millimetres and kept in metres: 1650 becomes 1.65.
    site->antennaHeight = static_cast<float>(nLeU16(r + R::kHeight) * 0.001);
    site->start = header.firstEpoch;
    site->end = header.lastEpoch;
    if (kind == 1) {
        site->antenna.radius = static_cast<float>(nLeU16(r + R::kRadius) * 0.001);
        // The cast to int16_t brings back the sign: the stored 0xFFE7 reads as 65511, becomes -25,
        // and gives -0.025 m.
        site->antenna.verticalOffset = static_cast<float>(static_cast<int16_t>(nLeU16(r + R::kSlantOffset)) * 0.001);
        site->antenna.name = "Pellion_Slant";
        site->antenna.ngsId = "ZKT PELLION";
    } else if (kind == 2) {
        site->antenna.verticalOffset = static_cast<float>(static_cast<int16_t>(nLeU16(r + R::kVerticalOffset)) * 0.001);
        site->antenna.name = "Pellion_Vert";
        site->antenna.ngsId = "ZKT PELLION";
    }
    header.occupations = 1;
    // release hands the site over to the list; the unique_ptr no longer deletes it.
    siteList.Append(site.release());
}

NCString NPellionReceiver::SerialText(uint32_t serial)
{
    // Eight digits and the closing NUL.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", serial);
    return NCString(text);
}

bool NPellionReceiver::ReadVersionInfo()
{
    using V = PellionVersionLayout;
    try {
        unsigned char p[NCMCFile::kMaxPayload] = {};
        bool found = false;
        // The first message with the right id and at least 77 + 3 = 80 bytes ends the search. The
        // loop still steps to one more message before it tests found, so the fields are taken from
        // the copy in p and not from the file's current message.
        for (bool more = file_.ReadMessage(kReadFirst); more && !found; more = file_.ReadMessage(kReadNext))
            found = file_.Id() == V::kId && file_.Length() >= V::kModel + V::kModelSize &&
                    file_.ReadBody(p, sizeof p);
        // The search has moved through the messages, so the file is rewound whether or not one was
        // found.
        file_.Rewind();
        if (!found)
            return false;
        header.receiverModel = fieldText(p + V::kModel, V::kModelSize);
        header.receiverVersion = fieldText(p + V::kFirmware, V::kFirmwareSize);
        header.receiverSerial = SerialText(nLeU32(p + V::kSerial));
        return true;
    } catch (const NXCMCFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
}

NReceiver* GetPellionReceiver(const NString& name) { return GetPellionReceiver(NCMCSource(name)); }

NOrbitLoader* GetPellionOrbitLoader(const NString& name) { return GetPellionOrbitLoader(NCMCSource(name)); }

NReceiver* GetPellionReceiver(const NCMCSource& source)
{
    if (!isPellion(source))
        return nullptr;
    return factory<NReceiver>([&] { return new (std::nothrow) NPellionReceiver(source); });
}

NOrbitLoader* GetPellionOrbitLoader(const NCMCSource& source)
{
    if (!isPellion(source))
        return nullptr;
    return factory<NOrbitLoader>([&] { return new (std::nothrow) NPellionOrbitLoader(source); });
}

NCTList<NCString> FindPellionCompanionFiles(NPellionReceiver*, const char* folder)
{
    namespace fs = std::filesystem;
    NCTList<NCString> found;
    std::error_code ec;
    std::vector<std::string> names[2];
    // A null or missing folder sets ec, which ends the loop at once and gives an empty list
    // instead of an exception.
    for (fs::directory_iterator it(folder ? folder : "", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.empty() || n[0] == '.' || !it->is_regular_file(ec))
            continue;
        const std::string ext = it->path().extension().string();
        if (os::EqualsNoCase(ext, ".stx"))
            names[0].push_back(n);
        else if (os::EqualsNoCase(ext, ".kix"))
            names[1].push_back(n);
    }
    for (auto& list : names) {
        // Each kind is sorted by itself, byte by byte, so capitals come before small letters and a
        // .kix name never comes before a .stx one.
        std::sort(list.begin(), list.end());
        for (const std::string& n : list)
            found.Append(NCString(n.c_str()));
    }
    return found;
}

}  // namespace kestrova
