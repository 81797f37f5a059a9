#include "kestrova/convert/records.h"

#include <cstring>
#include <filesystem>
#include <iterator>

#include <sys/stat.h>

namespace kestrova {

PKestrovaProgramID MakeProgramId(const char* name, int32_t major, int32_t minor)
{
    PKestrovaProgramID id;
    std::memset(id.name, ' ', 8);
    const size_t n = name ? std::min<size_t>(std::strlen(name), 8) : 0;
    if (n)
        std::memcpy(id.name, name, n);
    id.name[8] = '\0';
    id.major = major;
    id.minor = minor;
    return id;
}

std::string Bounded(const std::string& text, size_t width)
{
    return text.size() <= width ? text : text.substr(0, width);
}

namespace {

// Where a name leads: the file it names, when there is one that can be
// compared (a regular file or a folder), and the path with links and dots
// resolved, for files not made yet.
struct Place {
    bool named = false;
    bool comparable = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::filesystem::path resolved;
};

Place PlaceOf(const std::string& name)
{
    namespace fs = std::filesystem;
    Place p;
    if (name.empty())
        return p;
    p.named = true;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        p.comparable = true;
        p.device = st.st_dev;
        p.inode = st.st_ino;
    }
    std::error_code ec;
    p.resolved = fs::weakly_canonical(fs::absolute(name, ec), ec);
    return p;
}

bool SamePlace(const Place& a, const Place& b)
{
    if (!a.named || !b.named)
        return false;
    if (a.comparable && b.comparable && a.device == b.device && a.inode == b.inode)
        return true;
    return a.resolved == b.resolved;
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) { return SamePlace(PlaceOf(a), PlaceOf(b)); }

bool HasNameConflict(const ConversionFileNames& f)
{
    // Each name is looked up once (the inputs are often one name): every
    // lookup asks the file system several times.
    const std::string* names[] = {&f.obsInput, &f.ephInput, &f.obsOutput, &f.gpsNavOutput, &f.gloNavOutput};
    Place places[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        places[i] = i == 1 && f.ephInput == f.obsInput ? places[0] : PlaceOf(*names[i]);
    enum { obsIn, ephIn, obsOut, gpsOut, gloOut };
    const int pairs[][2] = {
        {obsOut, obsIn}, {obsOut, ephIn}, {gpsOut, obsIn}, {gpsOut, ephIn}, {gpsOut, obsOut},
        {gloOut, obsIn}, {gloOut, ephIn}, {gloOut, gpsOut}, {gloOut, obsOut},
    };
    for (const auto& p : pairs)
        if (SamePlace(places[p[0]], places[p[1]]))
            return true;
    return false;
}

}  // namespace kestrova
