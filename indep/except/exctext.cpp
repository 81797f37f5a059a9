/*
 * Builds the text an exception carries and copies it to the clipboard sink and, as the EXCEPT
 * options ask, to the debugger output and the log file. These receive the visible text only; a NUL
 * and a severity letter are appended afterwards, for iGetExceptionSeverity to read back. The
 * options sit in one shared manager that is built at program start.
 */
#include "indep/except/exctext.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "classlib/base/orbexception.h"
#include "platform/os/clock.h"
#include "platform/os/debugout.h"
#include "platform/os/paths.h"
#include "platform/os/textcase.h"

namespace {

class NoClipboard final : public VXClipboardSink {
public:
    void CopyText(const std::string&) override {}
};

NoClipboard gNoClipboard;
// Never null: a null sink is replaced by gNoClipboard, so the builder calls it without a test. The
// sink is not owned here.
VXClipboardSink* gClipboard = &gNoClipboard;

// A variable that is set but empty counts as set: empty options switch everything off, while unset
// ones fall back to SCREEN.
std::string envValue(const std::string& name, const char* fallback) {
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string(fallback);
}

std::string localTimeText() {
    std::time_t now = std::chrono::system_clock::to_time_t(os::CurrentClock().Now());
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &local);
    return std::string(buffer, n);
}

void appendLogEntry(const std::string& text) {
    std::string path = vDebugOptionManager().GetLogFilePath("EXCEPT.LOG");
    // A log that cannot be opened is skipped silently, so the exception text is still built and
    // returned.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
        return;
    std::string entry = std::string(62, '*') + "\n" + os::ProgramFile().string() + "\n" + localTimeText() + "\n" + text + "\n";
    std::fwrite(entry.data(), 1, entry.size(), file);
    std::fclose(file);
}

char severityMarker(int severity) {
    switch (severity) {
    case 2: return 'W';
    case 3: return 'I';
    // Every other severity is marked 'F', so 0 or 9 reads back as 1.
    default: return 'F';
    }
}

}  // namespace

VXClipboardSink* vSetClipboardSink(VXClipboardSink* sink) {
    // The built-in sink is reported as null, so the result can be handed back later to restore
    // what was there.
    VXClipboardSink* old = gClipboard == &gNoClipboard ? nullptr : gClipboard;
    gClipboard = sink ? sink : &gNoClipboard;
    return old;
}

VDebugOptionManager::VDebugOptionManager(const char* prefix) : prefix_(prefix ? prefix : "") {
    fileName_ = envValue(prefix_ + "_OUTPUT_FILENAME", "");
    directory_ = envValue(prefix_ + "_OUTPUT_DIRECTORY", "");
    std::istringstream words(envValue(prefix_ + "_OUTPUT_OPTIONS", "SCREEN"));
    static const char* const kNames[kOptionCount] = {"CONSOLE", "FILE", "SCREEN", "GUI"};
    std::string word;
    while (words >> word) {
        // Words match in any case, and unknown ones are ignored.
        for (int i = 0; i < kOptionCount; ++i)
            if (os::EqualsNoCase(word, kNames[i]))
                options_[i] = true;
    }
    if (options_[kGui])
        options_[kScreen] = true;
}

bool VDebugOptionManager::IsOptionSet(int index) const {
    return index >= 0 && index < kOptionCount && options_[index];
}

std::string VDebugOptionManager::GetLogFilePath(const char* defaultName) const {
    if (!fileName_.empty())
        return fileName_;
    if (!defaultName)
        return std::string();
    std::string name = std::filesystem::path(defaultName).filename().string();
    if (directory_.empty())
        return name;
    if (directory_.back() == '/')
        return directory_ + name;
    return directory_ + "/" + name;
}

VDebugOptionManager& vDebugOptionManager() {
    static VDebugOptionManager manager("EXCEPT");
    return manager;
}

namespace {

// Built at program start, so the options are the environment's then: a
// variable changed while the program runs does not redirect its reports.
[[maybe_unused]] const VDebugOptionManager& gExceptOptionsReadAtStart = vDebugOptionManager();

}  // namespace

std::string vBuildExceptionText(const char* sourceFile, int line, const char* prefix,
                                const char* kindText, int severity) {
    std::string text;
    if (prefix)
        text += prefix;
    if (kindText)
        text += kindText;
    if (sourceFile) {
        text += "\r\n";
        text += OrbelleException::SourcePathFromRoot(sourceFile);
        text += " - line ";
        text += std::to_string(line);
    }
    gClipboard->CopyText(text);
    if (vDebugOptionManager().IsOptionSet(VDebugOptionManager::kConsole))
        vOutputDebugText(text);
    if (vDebugOptionManager().IsOptionSet(VDebugOptionManager::kFile))
        appendLogEntry(text);
    // Readers of c_str() stop at the NUL and see just the visible text, while the marker still
    // counts in the string's size. A text "abc" with severity 2 becomes 5 characters, ending in
    // 'W'.
    text += '\0';
    text += severityMarker(severity);
    return text;
}

int iGetExceptionSeverity(const std::string& text) {
    std::size_t visible = text.find('\0');
    // The marker must be the single character behind the first NUL: with the NUL at 3 the size
    // must be 5.
    if (visible == std::string::npos || text.size() != visible + 2)
        return 0;
    switch (text[visible + 1]) {
    case 'F': return 1;
    case 'W': return 2;
    case 'I': return 3;
    default: return 0;
    }
}

// An empty text sends just the line end; 400 characters go out as 150, 150 and 100.
void vOutputDebugText(const std::string& text) {
    constexpr std::size_t kPiece = 150;
    for (std::size_t at = 0; at < text.size(); at += kPiece)
        os::OutputDebugString(std::string_view(text).substr(at, kPiece));
    os::OutputDebugString("\n\r");
}
