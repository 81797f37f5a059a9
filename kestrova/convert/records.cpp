#include "kestrova/convert/records.h"

#include <cstring>
#include <filesystem>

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

bool IsSameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec)
        return true;
    // Files not made yet: the same place once links and dots are resolved.
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return ca == cb;
}

bool HasNameConflict(const ConversionFileNames& f)
{
    const std::string* pairs[][2] = {
        {&f.obsOutput, &f.obsInput},       {&f.obsOutput, &f.ephInput},
        {&f.gpsNavOutput, &f.obsInput},    {&f.gpsNavOutput, &f.ephInput},
        {&f.gpsNavOutput, &f.obsOutput},   {&f.gloNavOutput, &f.obsInput},
        {&f.gloNavOutput, &f.ephInput},    {&f.gloNavOutput, &f.gpsNavOutput},
        {&f.gloNavOutput, &f.obsOutput},
    };
    for (const auto& p : pairs)
        if (IsSameFile(*p[0], *p[1]))
            return true;
    return false;
}

}  // namespace kestrova
