#include "indep/zmodem/filename.h"

#include <cstring>

namespace zmodem {

namespace {

constexpr size_t kMaxName = 26;

bool Allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("_^$~!#%&-{}@'`().", c) != nullptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ZmodemMakeFileName(std::string_view sent) {
    std::string name;
    for (char c : sent) {
        if (c >= 'A' && c <= 'Z')
            name.push_back(static_cast<char>(c - 'A' + 'a'));
        else
            name.push_back(Allowed(c) ? c : '_');
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.size() > kMaxName)
        name.resize(kMaxName);
    if (name.find_first_not_of('.') == std::string::npos)
        return "zmodem.000";
    return name;
}

std::optional<std::string> ZmodemNextName(const std::string& input) {
    std::string name = input;
    if (name.empty())
        return std::nullopt;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && IsDigit(name.back())) {
        bool steppedDot = false;
        size_t i = name.size() - 1;
        for (;;) {
            if (i == 0 && (name[0] == '.' || name[0] == '9'))
                return std::nullopt;
            if (name[i] == '9') {
                name[i] = '0';
            } else if (name[i] == '.' && !steppedDot) {
                steppedDot = true;
            } else {
                break;
            }
            --i;
        }
        if (IsDigit(name[i]))
            ++name[i];
        else
            name[i] = '1';
        return name;
    }
    if (dot == std::string::npos) {
        name.push_back('.');
        dot = name.size() - 1;
    }
    while (name.size() - dot - 1 < 3)
        name.push_back('0');
    name.back() = '1';
    return name;
}

std::optional<std::string> ZmodemMakeUniqueName(const std::filesystem::path& folder, const std::string& name) {
    std::string candidate = name;
    std::error_code ec;
    for (int guard = 0; guard < 100000; ++guard) {
        if (!std::filesystem::exists(std::filesystem::symlink_status(folder / candidate, ec)))
            return candidate;
        auto next = ZmodemNextName(candidate);
        if (!next)
            return std::nullopt;
        candidate = *next;
    }
    return std::nullopt;
}

}  // namespace zmodem
