#pragma once
// The builder of exception texts and where a text goes besides the exception:
// the clipboard, the debugger output and the log file, by the EXCEPT_* options.

#include <string>

// Where exception texts are copied. No program installs one: a failure must
// not overwrite what the user put on the clipboard (docs/foundation.md), so
// by default nothing is copied; tests install one to see the texts.
class VXClipboardSink {
public:
    virtual ~VXClipboardSink() = default;
    // Copies a text; a failure only skips the copy.
    virtual void CopyText(const std::string& text) = 0;
};

// Installs a sink (null restores the default) and returns the one it replaces.
VXClipboardSink* vSetClipboardSink(VXClipboardSink* sink);

// The debugging options read once from <prefix>_OUTPUT_OPTIONS,
// <prefix>_OUTPUT_FILENAME and <prefix>_OUTPUT_DIRECTORY.
class VDebugOptionManager {
public:
    enum : int { kConsole = 0, kFile = 1, kScreen = 2, kGui = 3, kOptionCount = 4 };

    explicit VDebugOptionManager(const char* prefix);

    bool IsOptionSet(int index) const;
    // The log file: the file name from the environment, else defaultName's
    // base name in the log directory (or the current one), else "".
    std::string GetLogFilePath(const char* defaultName) const;

private:
    bool options_[kOptionCount] = {};
    std::string prefix_;
    std::string fileName_;
    std::string directory_;
};

// The program-wide option manager with the prefix "EXCEPT". Tests may assign
// a freshly built one after changing the environment.
VDebugOptionManager& vDebugOptionManager();

// Builds "<prefix><kind>[\r\n<file> - line <n>]", copies it to the sinks the
// options ask for and returns it with a NUL and the severity marker behind it.
std::string vBuildExceptionText(const char* sourceFile, int line, const char* prefix,
                                const char* kindText, int severity);

// 1, 2 or 3 for the markers 'F', 'W', 'I'; 0 for a text without a marker.
int iGetExceptionSeverity(const std::string& text);

// Sends a text to the debugger output in pieces of 150 characters, then "\n\r".
void vOutputDebugText(const std::string& text);
