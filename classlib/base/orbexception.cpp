/*
 * Shortens source paths for the exception classes and turns the exception being handled into one
 * text.
 */
#include "classlib/base/orbexception.h"

#include <exception>
#include <string_view>

std::string OrbelleException::SourcePathFromRoot(const char* path) {
    if (path == nullptr)
        return "";
    std::string_view p(path);
    constexpr std::string_view kRoot(ORBELLE_SOURCE_ROOT);
    if (p.starts_with(kRoot))
        p.remove_prefix(kRoot.size());
    // Prefixes may be mixed and repeated: "../.././classlib/a.cpp" becomes "classlib/a.cpp".
    for (;;) {
        if (p.starts_with("../"))
            p.remove_prefix(3);
        else if (p.starts_with("./"))
            p.remove_prefix(2);
        else
            break;
    }
    return std::string(p);
}

void OrbelleException::SetSource(const char* sourceFile, int line) {
    sourceFile_ = SourcePathFromRoot(sourceFile);
    sourceLine_ = line;
}

std::string sDescribeCurrentException() {
    try {
        // Rethrows the current exception to sort it by type; with none being handled this would
        // call std::terminate.
        throw;
    } catch (const OrbelleException& e) {
        return e.Describe();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unexpected error occurred.";
    }
}
