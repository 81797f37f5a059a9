#pragma once
// The application base with a list of recently used files: choosing one in
// the File menu opens it as a document of the template that matches it.

#include "win/owlext/applicat/applicat.h"
#include "win/owlext/mruapp/recent.h"

inline constexpr const char* kRecentFilesKey = "Software\\Travek\\Orbelle\\RFHList";

class VMRUApplication : public VApplication, public TRecentFiles {
public:
    VMRUApplication(const char* name, int32_t maxApplications, owl::TModule* module = nullptr,
                    const std::string& registryKey = kRecentFilesKey, unsigned firstCommand = CM_MRU_FIRST,
                    const std::string& valuePrefix = "File");

    bool Find(owl::TEventInfo& info) override;
    // The registered message "MRUFILEMESSAGE" with the menu command in p1.
    owl::TResult EvRecentFileSelected(owl::TParam1 commandId, owl::TParam2);
    static owl::TMsgId MruFileMessage();
};
