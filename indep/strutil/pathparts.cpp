/*
 * Cuts a path into four adjoining pieces without dropping a character, so strJoinPath gives back
 * the exact string vSplitPath was given.
 */
#include "indep/strutil/pathparts.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

VPathParts vSplitPath(const std::string& path) {
    VPathParts parts;
    std::size_t at = 0;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        at = 2;
    } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // "//server/share" up to the separator after the share.
        std::size_t server = path.find_first_of("\\/", 2);
        std::size_t share = server == std::string::npos ? std::string::npos : path.find_first_of("\\/", server + 1);
        at = share == std::string::npos ? path.size() : share;
        parts.drive = path.substr(0, at);
    }
    std::size_t lastSeparator = path.find_last_of("\\/");
    // A separator inside the drive part does not count, so a bare //server/share has an empty
    // folder and name. In C:/data/a.txt, at is 2 and the last separator is at 7, giving /data/ and
    // a.txt.
    std::size_t nameStart = (lastSeparator == std::string::npos || lastSeparator < at) ? at : lastSeparator + 1;
    parts.directory = path.substr(at, nameStart - at);
    std::string file = path.substr(nameStart);
    std::size_t dot = file.find_last_of('.');
    // A leading point belongs to the name: .profile has no extension, while that of a.tar.gz is
    // .gz.
    if (dot == std::string::npos || dot == 0) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

std::string strJoinPath(const VPathParts& parts) { return parts.drive + parts.directory + parts.name + parts.extension; }
