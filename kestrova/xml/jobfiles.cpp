/*
 * One pass over the folder parts its job files into two lists; sorting them makes the result
 * independent of the order in which the directory gives the names.
 */
#include "kestrova/xml/jobfiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kestrova {

std::vector<std::string> FindPellionCompanionFiles(const std::string& folder)
{
    std::vector<std::string> stx, kix;
    std::error_code ec;
    // With ec given, a folder that cannot be opened gives no files instead of throwing.
    for (const auto& e : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        if (!e.is_regular_file(ec))
            continue;
        std::string ext = e.path().extension().string();
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (ext == ".stx")
            stx.push_back(e.path().filename().string());
        else if (ext == ".kix")
            kix.push_back(e.path().filename().string());
    }
    std::sort(stx.begin(), stx.end());
    std::sort(kix.begin(), kix.end());
    stx.insert(stx.end(), kix.begin(), kix.end());
    return stx;
}

}  // namespace kestrova
