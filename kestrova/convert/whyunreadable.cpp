#include "kestrova/convert/whyunreadable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "classlib/io/rinex/getrfile.h"
#include "classlib/log/nout.h"
#include "kestrova/convert/messages.h"

namespace kestrova {

namespace {

// Printable ASCII and line ends only, UTF-8 letters allowed: what an editor
// or a listing makes, never a binary log.
bool LooksLikeText(const std::vector<char>& head)
{
    for (const char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
            return false;
        if (b == 0x7f)
            return false;
    }
    return true;
}

std::string Said(const char* format, long long a, long long b = 0)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

std::string WhyNoReaderTakes(const std::string& input)
{
    struct stat st {};
    std::ifstream file(input, std::ios::binary);
    if (::stat(input.c_str(), &st) != 0 || !file)
        return std::string(messages::kInputUnreadable) + std::strerror(errno != 0 ? errno : EIO) + ".";
    if (!S_ISREG(st.st_mode))
        return messages::kInputNotAFile;
    if (st.st_size == 0)
        return messages::kInputEmpty;
    std::vector<char> head(static_cast<size_t>(std::min<off_t>(st.st_size, 64 * 1024)));
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (LooksLikeText(head)) {
        NCFile text(NString(input.c_str()), NCFile::ModeOf(std::ios::in | std::ios::binary));
        return PeekRinexHeader(text, nullptr) ? messages::kRinexIsNoInput : messages::kInputIsText;
    }
    file.clear();
    file.seekg(0);
    NOut scanner;
    long long messagesFound = 0, end = 0;
    while (scanner.ReadNext(file) == 1) {
        ++messagesFound;
        end = scanner.GetMessageOffset() + scanner.GetMessageLength();
    }
    if (messagesFound == 0)
        return messages::kInputNoReceiverData;
    if (end < st.st_size)
        return Said(messages::kInputCut, static_cast<long long>(st.st_size), messagesFound);
    return Said(messages::kInputNoEpochs, messagesFound);
}

}  // namespace kestrova
