#include "indep/project/recfile.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "indep/project/binrec.h"
#include "platform/os/atomicfile.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"

namespace {

const char* const kTitles[] = {
    "GPS Data Files", "Definition des tuiles d'une carte vectorielle", "Raster Tiles", "Feature Catalog",
    "Feature Dictionary", "GPS Observations", "GPS Orbits", "Differential Corrections", "Residuals",
    "Positions", "Unused", "GPS Features", "Batch Post-Processing", "Navigation Data File",
    "Resources Compiler", "Time Zones", "Ellips Data File", "Datums Data File", "Projection Types Data File",
    "Projections Data File", "Auxiliary Data File", "Kelvane Skyvane Project File",
    "Kelvane Baseline Processor Project File", "Kelvane Baseline Precise Clock",
    "Kelvane Baseline Precise Orbit", "Kelvane Baseline Ephemeris Index",
    "Kelvane Baseline Precise Clock Index", "Kelvane Baseline Precise Orbit Index", "Kelvane Trajectory",
    "Local Grid Coordinate List", "Quintabe Data File", "Kelvane Antenna NGS ID File",
    "Kelvane Glonass Orbit Data", "L1 GPS Raw Data File", "QUARR Inc. Raw GPS Data File",
    "Corvale-Q L1/L2 GPS Raw Data File"};

}  // namespace

const char* projFileDefaultTitle(unsigned char type) {
    if (type < 1 || type > 36) return "";
    return kTitles[type - 1];
}

ProjFileHeader ProjFileHeader::ForType(unsigned char type) {
    ProjFileHeader h;
    h.type = type;
    h.title = projFileDefaultTitle(type);
    return h;
}

bool ProjFileHeader::IsValid(unsigned char expectedType) const {
    return (expectedType == 0 || type == expectedType) && type <= 36 && eofMark == 0x1A && maker == "VELMORA";
}

void ProjFileHeader::Encode(unsigned char (&image)[kProjFileHeaderSize]) const {
    std::memset(image, 0, sizeof image);
    std::memcpy(image, title.data(), std::min<std::size_t>(title.size(), 60));
    image[60] = eofMark;
    std::memcpy(image + 61, "VELMORA", 7);
    image[68] = type;
    image[69] = major;
    image[70] = minor;
}

void ProjFileHeader::Decode(const unsigned char (&image)[kProjFileHeaderSize]) {
    title = binrec::getText(image, 60);
    eofMark = image[60];
    maker = binrec::getText(image + 61, 7);
    type = image[68];
    major = image[69];
    minor = image[70];
}

VGPSProjectionFileManager::VGPSProjectionFileManager(unsigned char type, const std::string& path,
                                                     ProjFileMode mode)
    : type_(type), path_(path), mode_(mode) {
    unsigned char image[kProjFileHeaderSize];
    if (mode == ProjFileMode::Create) {
        header_ = ProjFileHeader::ForType(type);
        header_.Encode(image);
        image_.write(reinterpret_cast<const char*>(image), sizeof image);
        return;
    }
    file_.open(path, std::ios::in | std::ios::binary);
    header_ = ProjFileHeader{};
    file_.clear();
    file_.seekg(0);
    file_.read(reinterpret_cast<char*>(image), sizeof image);
    if (file_.gcount() != static_cast<std::streamsize>(sizeof image)) {
        // A short or missing file keeps revision 2.1 and only fails the validity test.
        header_.type = 255;
        return;
    }
    header_.Decode(image);
    if (header_.major != 2 || header_.minor < 1) throw VXInvalidHeaderRevision(path);
}

VGPSProjectionFileManager::~VGPSProjectionFileManager() = default;

bool VGPSProjectionFileManager::SeekPastHeader() {
    std::iostream& s = Stream();
    s.clear();
    if (mode_ == ProjFileMode::Create)
        s.seekp(kProjFileHeaderSize);
    else
        s.seekg(kProjFileHeaderSize);
    return s.good();
}

bool VGPSProjectionFileManager::IsValid() const { return Stream().good() && header_.IsValid(type_); }

bool VGPSProjectionFileManager::Commit() {
    PROJ_ASSERT(mode_ == ProjFileMode::Create, "recfile");
    if (committed_) return true;
    if (!image_.good()) return false;
    committed_ = os::SaveFileAtomically(path_, image_.str());
    return committed_;
}

std::string findFileNoCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    auto lower = [](std::string t) {
        for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    };
    const std::string wanted = lower(name);
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return (dir / name).string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == wanted) return it->path().string();
    return (dir / name).string();
}

bool readRecordImage(std::istream& in, unsigned char* image, std::size_t size) {
    in.read(reinterpret_cast<char*>(image), static_cast<std::streamsize>(size));
    return in.good();
}

bool FindRecordById(const char* path, VGPSProjectionFileManager& file, int16_t id, std::size_t recordSize,
                    std::size_t skip, std::size_t keyOffset) {
    PROJ_ASSERT(path != nullptr, "binfind");
    PROJ_ASSERT(recordSize != 0, "binfind");
    PROJ_ASSERT(keyOffset + 2 <= recordSize, "binfind");
    std::iostream& s = file.Stream();
    const std::streampos remembered = s.tellg();
    std::vector<unsigned char> buffer(recordSize, 0);
    s.clear();
    bool found = false;
    if (file.SeekPastHeader()) {
        s.seekg(static_cast<std::streamoff>(skip), std::ios::cur);
        const std::streampos first = s.tellg();
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        const long count = ec ? 0 : static_cast<long>(size / recordSize);
        const auto wanted = static_cast<uint16_t>(id);
        long lo = 1, hi = count;
        while (hi >= lo) {
            const long mid = (lo + hi) / 2;
            s.clear();
            const std::streampos at = first + static_cast<std::streamoff>((mid - 1) * recordSize);
            s.seekg(at);
            s.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(recordSize));
            if (s.gcount() != static_cast<std::streamsize>(recordSize)) break;
            const auto key = static_cast<uint16_t>(binrec::getI16(buffer.data() + keyOffset));
            if (wanted < key)
                hi = mid - 1;
            else
                lo = mid + 1;
            if (wanted == key) {
                s.clear();
                s.seekg(at);
                found = true;
                break;
            }
        }
    }
    if (!found) {
        s.clear();
        s.seekg(remembered == std::streampos(-1) ? std::streampos(kProjFileHeaderSize) : remembered);
    }
    return found;
}
