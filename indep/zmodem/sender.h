#pragma once
// The sending half of ZMODEM: a batch of files to a receiver, streamed with
// acknowledgement windows and a block size that adapts to errors.

#include <filesystem>
#include <vector>

#include "indep/zmodem/session.h"

namespace zmodem {

// Sends the files in order; a file that cannot be opened is passed over.
// 0 when the batch ended normally, 1 otherwise. The session's
// `peerFinished` says whether the receiver answered the closing ZFIN.
int ZmodemSendFiles(ZmodemSession& session, const std::vector<std::filesystem::path>& paths);

}  // namespace zmodem
