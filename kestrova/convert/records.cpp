#include "kestrova/convert/records.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace kestrova {

namespace fs = std::filesystem;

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
// resolved, for files not made yet (worked out only when asked: each
// lookup asks the file system several times).
struct Place {
    bool named = false;
    bool comparable = false;
    // Nothing there, and no ".." in the name: its path is its folder's
    // resolved path and its name, below any file or folder that exists.
    bool absent = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    std::optional<fs::path> resolved;
};

Place PlaceOf(const std::string& name)
{
    Place p;
    if (name.empty())
        return p;
    p.named = true;
    p.name = name;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
            p.comparable = true;
            p.device = st.st_dev;
            p.inode = st.st_ino;
        }
    } else if (errno == ENOENT) {
        const fs::path path(name);
        const fs::path file = path.filename();
        p.absent = !file.empty() && file != "." &&
                   std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
    }
    return p;
}

// Resolves places, each folder of names not there once.
class Resolver {
public:
    const fs::path& Of(Place& p)
    {
        if (p.resolved)
            return *p.resolved;
        std::error_code ec;
        const fs::path whole = fs::absolute(p.name, ec);
        if (p.absent && !ec) {
            const fs::path folder = whole.parent_path();
            auto it = std::find_if(folders_.begin(), folders_.end(),
                                   [&](const auto& f) { return f.first == folder; });
            if (it == folders_.end()) {
                std::error_code folderError;
                fs::path resolved = fs::weakly_canonical(folder, folderError);
                folders_.emplace_back(folder, folderError ? std::nullopt : std::optional<fs::path>(resolved));
                it = std::prev(folders_.end());
            }
            if (it->second)
                return *(p.resolved = (*it->second / whole.filename()).lexically_normal());
        }
        return *(p.resolved = fs::weakly_canonical(fs::absolute(p.name, ec), ec));
    }

private:
    std::vector<std::pair<fs::path, std::optional<fs::path>>> folders_;
};

bool SamePlace(Place& a, Place& b, Resolver& resolver)
{
    if (!a.named || !b.named)
        return false;
    if (a.comparable && b.comparable)
        return a.device == b.device && a.inode == b.inode;
    if ((a.absent && b.comparable) || (a.comparable && b.absent))
        return false;
    return resolver.Of(a) == resolver.Of(b);
}

bool SameNameInAnyCase(const std::string& a, const std::string& b)
{
    return !a.empty() && a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b)
{
    Place pa = PlaceOf(a), pb = PlaceOf(b);
    Resolver resolver;
    return SamePlace(pa, pb, resolver);
}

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
        if (SameNameInAnyCase(*names[p[0]], *names[p[1]]))
            return true;
    Resolver resolver;
    for (const auto& p : pairs)
        if (SamePlace(places[p[0]], places[p[1]], resolver))
            return true;
    return false;
}

}  // namespace kestrova
