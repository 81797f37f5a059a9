#pragma once
// The receiving half of ZMODEM: answers a sender and takes any number of
// files into a folder.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "indep/zmodem/session.h"

namespace zmodem {

// Where a received file is stored instead of under a fresh name in the
// receive folder: its folder and name there; it replaces a file of that name
// once complete.
struct ZmodemTarget {
    std::filesystem::path folder;
    std::string name;
};
// Given the sent name made safe.
using ZmodemPlacer = std::function<ZmodemTarget(const std::string& safeName)>;

// Receives into `folder` (passed explicitly: the process's current folder
// is never changed), or where `place` says. 0 when the session ended
// normally, 1 otherwise. `received` gets the path of every file stored.
int ZmodemReceive(ZmodemSession& session, const std::filesystem::path& folder,
                  std::vector<std::filesystem::path>* received = nullptr, const ZmodemPlacer& place = {});

}  // namespace zmodem
