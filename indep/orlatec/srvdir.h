#pragma once
// The program's folders and the paths of its data files (docs/linux-mapping.md
// maps each Windows folder to its Linux place). Reached through
// VSingletonServerT<VDirectoryServer>. Every folder text ends with '/'.
//
// The shipped system folder is read-only; the files the user adds to it
// (user datums and projections, local grids) live in the user's own system
// folder, which MakeSystemFilePath looks in first.

#include <string>

#include "platform/os/paths.h"

class VDirectoryServer {
public:
    // Longest folder or file path handed out, as the callers' buffers allow.
    static constexpr size_t kMaxPath = 260;

    VDirectoryServer();  // the running program's folders
    explicit VDirectoryServer(const os::FolderLayout& layout);

    const char* GetSystemDirectory() const { return system_.c_str(); }
    const char* GetProgramDirectory() const { return program_.c_str(); }
    const char* GetDataDirectory() const { return data_.c_str(); }
    const char* GetProjectsDirectory() const { return programProjects_.c_str(); }
    const char* GetXmlDirectory() const { return xml_.c_str(); }
    const char* GetTransferDirectory() const { return transfer_.c_str(); }
    const char* GetScheduleDirectory() const { return schedule_.c_str(); }
    const char* GetTextFileDirectory() const { return textFile_.c_str(); }
    // Linux places without a Windows counterpart of their own.
    const char* GetUserSystemDirectory() const { return userSystem_.c_str(); }
    const char* GetSettingsDirectory() const { return settings_.c_str(); }
    // The running program's file name without folder.
    const char* GetProgramFileName() const { return programName_.c_str(); }

    // The path as given; longer than kMaxPath is an assertion failure. The
    // change lasts until the program ends.
    void SetProjectsDirectory(const char* path);
    void SetScheduleDirectory(const char* path);
    void SetTextFileDirectory(const char* path);
    // Also stores the path as "CurrentPath1" for the communications
    // library's transfer window.
    void SetTransferDirectory(const char* path);

    // The system's temporary folder; the buffer is rewritten at every call.
    const char* GetTempDirectory();

    // out = folder + name, the name found whatever its case when a file of
    // that name exists. name: not empty, at most 512 characters.
    //   system:  the user's system folder, else the shipped one, else the
    //            user's (where a new file is made)
    //   program: the files the Windows program keeps beside itself: settings
    //            (*.INI) in the settings folder, other files in the user data
    //            folder
    std::string& MakeSystemFilePath(const char* name, std::string& out) const;
    std::string& MakeProgramFilePath(const char* name, std::string& out) const;
    std::string& MakeTempFilePath(const char* name, std::string& out);

    // A temporary file name <temp>/<prefix><hex>.TMP (in the current folder
    // when the temporary folder fails; empty when both fail). unique 0 makes
    // a new empty file. prefix: shorter than 256 characters, without '.'.
    std::string& MakeUniqueTempFileName(const char* prefix, unsigned unique, std::string& out);
    std::string& MakeTempFileName(std::string& out);  // prefix "VST", unique 0

private:
    void CreateFolders(bool mainProgram) const;

    std::string system_, program_, data_, suiteProjects_, programProjects_, geoid_, xml_;
    std::string transfer_, schedule_, textFile_;
    std::string userData_, userSystem_, settings_, programName_;
    std::filesystem::path tempFolder_;  // fixed by the layout; empty: ask the system
    std::string temp_;
};
