#pragma once
// What a receiver session shows and asks: the window side of the session.
// The receiver communication dialog implements it; tests implement it with
// recorded lines and scripted answers.

#include <string>

enum class ReceiverItemKind { Schedule = 0, Configurations = 1, Configuration = 2 };

// One item of the receiver tree.
struct ReceiverItem {
    std::string text;
    int level = 0;
    ReceiverItemKind kind = ReceiverItemKind::Configuration;
    bool operator==(const ReceiverItem&) const = default;
};

enum class SinkButtons { Ok, YesNo, YesNoCancel };
enum class SinkIcon { Information, Question, Warning, Error };
enum class SinkAnswer { Ok, Yes, No, Cancel };
enum class FileExistsAnswer { Overwrite, Rename, Cancel };

class ReceiverSessionSink {
public:
    virtual ~ReceiverSessionSink() = default;

    // The status list: append a line and scroll to it; take the last one off.
    virtual void AppendStatus(const std::string& line) = 0;
    virtual void RemoveLastStatus() = 0;

    // A message box (the caption is usually "Orbelle").
    virtual SinkAnswer Message(const std::string& text, const std::string& caption, SinkButtons buttons,
                               SinkIcon icon) = 0;

    // The receiver tree.
    virtual void ClearReceiverTree() = 0;
    virtual void AddReceiverItem(const ReceiverItem& item) = 0;

    // Connected or not: the Connect button's caption ("&Connect" or
    // "&Disconnect"), the transfer and delete buttons, the receiver-type
    // choice (enabled only while not connected).
    virtual void ConnectionChanged(bool connected) = 0;

    // Wait cursor with the mouse captured; with a text, also the wait window
    // showing it. Calls nest in pairs.
    virtual void BeginWait(const std::string& text) = 0;
    virtual void EndWait() = 0;

    // The "File Already Exists" dialog for `*path`; Rename puts the chosen
    // path into `*path`.
    virtual FileExistsAnswer FileExists(std::string* path) = 0;

    // A configuration was fetched from the receiver into the log-group store.
    virtual void ConfigurationReceived(const std::string& name) = 0;

    // Runs between polls while the session waits on the receiver, to keep
    // the windows alive; a negative result aborts the wait.
    virtual int Idle() { return 0; }
};
