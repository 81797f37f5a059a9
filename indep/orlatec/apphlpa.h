#pragma once
// Base of the running program's application helper: which settings file the
// program uses, and where its system data files are. Reached through
// VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator>.

#include <string>

#include "indep/orlatec/srvdir.h"

class VApplicationHelperAbstract {
public:
    // Indexes of the projection data files.
    enum : int { kEllipsoids = 0, kDatums = 1, kProjectionTypes = 2, kProjections = 3,
                 kStatePlane27 = 4, kStatePlane83 = 5 };

    VApplicationHelperAbstract();  // over the shared directory server
    // Over a given directory server (not owned), for programs and tests that
    // build their own.
    explicit VApplicationHelperAbstract(VDirectoryServer* server);
    virtual ~VApplicationHelperAbstract() = default;

    // The full path of the running program's settings file.
    virtual std::string& GetIniFileName(std::string& out) = 0;

    VDirectoryServer* GetDirectoryServer() const { return directoryServer_; }
    // Index 0 to 5; outside that, or a file without a user file, is an
    // assertion failure.
    std::string& GetSystemFilePath(int index, std::string& out) const;
    std::string& GetUserFilePath(int index, std::string& out) const;
    std::string& GetTimeZoneFilePath(std::string& out) const;

private:
    VDirectoryServer* directoryServer_;
};

// Makes the running program's own helper for the helper singleton.
struct VApplicationHelperCreator {
    static VApplicationHelperAbstract* Create();
};
