// The job XML library's one export, resolved by name by the conversion.

#include <algorithm>
#include <type_traits>
#include <string>
#include <vector>

#include "kestrova/xml/jobreader.h"
#include "kestrova/xml/jobxmlentry.h"

extern "C" __attribute__((visibility("default"))) int KestrovaJobOccupations(
    const char* dataFile, const char* const* folders, int folderCount,
    void (*each)(void* context, const kestrova::NSiteObs& occupation), void* context)
{
    static_assert(std::is_same_v<decltype(&KestrovaJobOccupations), kestrova::jobxml::OccupationsFn>);
    try {
        // The folders are given on every call; each is added once.
        const std::vector<std::string> known = kestrova::PellionXMLReader::SearchDirectories();
        for (int i = 0; i < folderCount; ++i) {
            const std::string folder = folders[i];
            if (!folder.empty() && std::find(known.begin(), known.end(), folder) == known.end() &&
                std::find(known.begin(), known.end(), folder + "/") == known.end())
                kestrova::PellionXMLReader::AddSearchDirectory(folder);
        }
        kestrova::XercesSession xerces;
        kestrova::PellionXMLReader jobs;
        if (!jobs.FindFileInfo(dataFile))
            return 0;
        for (const kestrova::PellionSiteObs& o : jobs.GetSiteObsList(jobs.FindEntry(dataFile)))
            each(context, o);
        return 1;
    } catch (...) {
        // Nothing may leave the entry; the conversion keeps the file's own occupations.
        return -1;
    }
}
