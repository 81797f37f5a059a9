#pragma once
// The receiving half of ZMODEM: answers a sender and takes any number of
// files into a folder.

#include <filesystem>
#include <vector>

#include "indep/zmodem/session.h"

namespace zmodem {

// Receives into `folder` (passed explicitly: the process's current folder
// is never changed). 0 when the session ended normally, 1 otherwise.
// `received` gets the path of every file stored.
int ZmodemReceive(ZmodemSession& session, const std::filesystem::path& folder,
                  std::vector<std::filesystem::path>* received = nullptr);

}  // namespace zmodem
