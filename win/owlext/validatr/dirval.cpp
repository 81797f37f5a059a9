/*
 * Checks a folder by opening it for listing, reports one that fails, and builds the character sets
 * for city and site names.
 */
#include "win/owlext/validatr/dirval.h"

#include <dirent.h>

#include "platform/ui/window.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"

bool VDirectoryValidator::IsValid(const std::string& path) {
    // Stored before the checks, so that Error can name a path that was refused, even an empty one.
    lastPath_ = path;
    if (path.empty())
        return false;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

void VDirectoryValidator::Error(owl::TWindow* owner) {
    const std::string text = sFillText(sValidatorText(kTextNotADirectory), {lastPath_});
    iMessageBox(owner ? owner->GetHandle() : nullptr, text.c_str(), owl::ValidatorCaption(owner).c_str(),
                os::MB_ICONWARNING | os::MB_OK, nullptr);
}

owl::TCharSet CityNameCharSet() {
    // Starts from the range space to tilde.
    owl::TCharSet set(" -~");
    set -= "/<>,";
    return set;
}

owl::TCharSet SiteNameCharSet() {
    owl::TCharSet set(" -~");
    set -= "/()<>,";
    return set;
}
