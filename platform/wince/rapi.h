#pragma once
// The stand-in hand controller: the remote file and database calls of the
// handheld's remote API, over a device image on this machine (a folder that
// stands for the device's file system; database volumes are files in it in
// the format of volume.h). docs/wince.md describes the image.
//
// The device is the folder named by ORBELLE_HANDHELD_ROOT, else
// "$XDG_DATA_HOME/orbelle/handheld"; CeRapiInitEx reports it absent as
// hrRapiInit = E_FAIL, as a controller that is not in its cradle. Device
// paths use '\' and are matched without regard to case; a path with ".."
// or that would leave the image is refused.
//
// Calls report failure as the remote API does (0, FALSE or
// INVALID_HANDLE_VALUE) and leave the reason for CeGetLastError, per thread.
// Handles and volumes are shared by the whole process and safe to use from
// several threads.

#include <cstdint>
#include <filesystem>

#include "platform/com/hresult.h"
#include "platform/os/filetime.h"
#include "platform/wince/volume.h"

namespace wince {

using HANDLE = void*;
using DWORD = uint32_t;
using WORD = uint16_t;
using BOOL = int32_t;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Error codes of CeGetLastError.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_BAD_FORMAT = 11;
inline constexpr DWORD ERROR_SEEK = 25;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_NO_DATA = 232;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_NOT_CONNECTED = 2250;

// Session.
struct RAPIINIT {
    DWORD cbSize;  // 12 on the original platform; any value is taken
    HANDLE heRapiInit;
    HRESULT hrRapiInit;
};
// Connects at once: heRapiInit is signalled before the call returns, and
// hrRapiInit says whether a device was found. The event is closed by
// CeRapiUninit.
HRESULT CeRapiInitEx(RAPIINIT* init);
HRESULT CeRapiUninit();
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);
DWORD CeGetLastError();

// Files.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;

inline constexpr DWORD FAF_ATTRIBUTES = 0x01;
inline constexpr DWORD FAF_LASTWRITE_TIME = 0x08;
inline constexpr DWORD FAF_SIZE_HIGH = 0x10;
inline constexpr DWORD FAF_SIZE_LOW = 0x20;
inline constexpr DWORD FAF_NAME = 0x80;

struct CE_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    char16_t cFileName[260];
};

// The entries of a folder whose names match the pattern's last part ('*' and
// '?', without regard to case), sorted by name; the array is freed with
// CeRapiFreeBuffer. A folder that does not exist gives FALSE.
BOOL CeFindAllFiles(const char16_t* pattern, DWORD flags, DWORD* count, CE_FIND_DATA** found);
HRESULT CeRapiFreeBuffer(void* buffer);
// A file's attributes; files that were never given any carry ARCHIVE, as a
// freshly written file does. INVALID_FILE_ATTRIBUTES when it is missing.
DWORD CeGetFileAttributes(const char16_t* path);
BOOL CeSetFileAttributes(const char16_t* path, DWORD attributes);
// Only reading is offered: GENERIC_READ with OPEN_EXISTING.
HANDLE CeCreateFile(const char16_t* path, DWORD access, DWORD share, void* security, DWORD creation,
                    DWORD flags, HANDLE templateFile);
BOOL CeReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, void* overlapped);
BOOL CeMoveFile(const char16_t* from, const char16_t* to);  // ERROR_ALREADY_EXISTS when `to` exists
BOOL CeCloseHandle(HANDLE handle);

// Volumes. A volume mounted twice gives the same id and needs two unmounts.
struct CEGUID {
    DWORD Data1, Data2, Data3, Data4;
};
bool IsInvalidVolume(const CEGUID& guid);  // all bits set: no volume
CEGUID InvalidVolume();
// CREATE_NEW (fails with ERROR_FILE_EXISTS when the file exists),
// CREATE_ALWAYS or OPEN_EXISTING.
BOOL CeMountDBVol(CEGUID* volume, const char16_t* path, DWORD creation);
BOOL CeUnmountDBVol(CEGUID* volume);  // flushes first
BOOL CeFlushDBVol(CEGUID* volume);    // saves the volume file atomically

// Databases.
inline constexpr DWORD CEDB_VALIDNAME = 0x0001;
inline constexpr DWORD CEDB_VALIDTYPE = 0x0002;
inline constexpr DWORD CEDB_VALIDSORTSPEC = 0x0004;
inline constexpr DWORD CEDB_VALIDDBFLAGS = 0x0010;
inline constexpr DWORD CEDB_NOCOMPRESS = 0x00010000;
inline constexpr DWORD CEDB_AUTOINCREMENT = 0x1;
inline constexpr int CEDB_MAXSORTORDER = 4;
inline constexpr int CEDB_MAXDBASENAMELEN = 32;

struct SORTORDERSPEC {
    CEPROPID propid;
    DWORD dwFlags;
};
struct CEDBASEINFO {
    DWORD dwFlags;
    char16_t szDbaseName[CEDB_MAXDBASENAMELEN];
    DWORD dwDbaseType;
    WORD wNumRecords;
    WORD wNumSortOrder;
    DWORD dwSize;
    FILETIME ftLastModified;
    SORTORDERSPEC rgSortSpecs[CEDB_MAXSORTORDER];
};
inline constexpr WORD OBJTYPE_DATABASE = 2;
struct CEOIDINFO {
    WORD wObjType;
    CEDBASEINFO infDatabase;
};

// A new database; 0 when the name is taken (ERROR_ALREADY_EXISTS) or the
// information is not valid.
CEOID CeCreateDatabaseEx(CEGUID* volume, const CEDBASEINFO* info);
// A cursor on the database *oid, or, when *oid is 0, on the one named `name`
// (then *oid := its id), in the order of its sort on `sortProp` (0: order of
// creation). Every cursor has its own position.
HANDLE CeOpenDatabaseEx(CEGUID* volume, CEOID* oid, const char16_t* name, CEPROPID sortProp, DWORD flags,
                        void* notify);
// Databases of a type (0: all) in order of creation.
HANDLE CeFindFirstDatabaseEx(CEGUID* volume, DWORD type);
CEOID CeFindNextDatabaseEx(HANDLE find, CEGUID* volume);  // 0 and ERROR_NO_MORE_ITEMS at the end
BOOL CeOidGetInfoEx(CEGUID* volume, CEOID oid, CEOIDINFO* info);
BOOL CeSetDatabaseInfoEx(CEGUID* volume, CEOID oid, const CEDBASEINFO* info);

// Records.
inline constexpr WORD CEDB_PROPNOTFOUND = 0x0100;
inline constexpr WORD CEDB_PROPDELETE = 0x0200;
inline constexpr DWORD CEDB_ALLOWREALLOC = 0x1;

struct CEBLOB {
    DWORD dwCount;
    uint8_t* lpb;
};
union CEVALUNION {
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    FILETIME filetime;
    char16_t* lpwstr;
    CEBLOB blob;
};
struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};

// Writes `count` properties into the record `oid` (0: a new record), each
// replacing the one of its id; CEDB_PROPDELETE removes it. The record's id,
// or 0 (a property whose type is not known, a text or blob over 65535
// bytes, a record that does not exist).
CEOID CeWriteRecordProps(HANDLE cursor, CEOID oid, WORD count, const CEPROPVAL* props);
// Reads the record at the cursor's position: all its properties when
// propIds is null, else those listed (one missing carries
// CEDB_PROPNOTFOUND). The array and the texts and blobs it points at lie in
// one block: with CEDB_ALLOWREALLOC the block in *buffer (null or from an
// earlier read) grows to fit, else *size must be enough. The block is freed
// with LocalFree. An AUTOINCREMENT cursor then moves on by one. 0 with
// ERROR_NO_MORE_ITEMS past the last record.
CEOID CeReadRecordProps(HANDLE cursor, DWORD flags, WORD* propCount, const CEPROPID* propIds, uint8_t** buffer,
                        DWORD* size);
void LocalFree(void* block);

inline constexpr DWORD CEDB_SEEK_CEOID = 0x01;
inline constexpr DWORD CEDB_SEEK_BEGINNING = 0x02;
inline constexpr DWORD CEDB_SEEK_END = 0x04;
inline constexpr DWORD CEDB_SEEK_CURRENT = 0x08;
inline constexpr DWORD CEDB_SEEK_VALUEFIRSTEQUAL = 0x20;
inline constexpr DWORD CEDB_SEEK_VALUENEXTEQUAL = 0x80;
// Moves the cursor: BEGINNING `value` records from the first, END `value`
// records back from the last, CURRENT by the signed `value`, CEOID to the
// record `value`; the value seeks take a `const CEPROPVAL*` in `value` and
// find the first record (FIRSTEQUAL) or the next after the one last read
// or sought (NEXTEQUAL) whose sort property equals it. The record's id, or
// 0 with ERROR_SEEK when there is none there (the position is then kept).
CEOID CeSeekDatabase(HANDLE cursor, DWORD seekType, intptr_t value, DWORD* index);

// The host file that a device path stands for, inside the device image;
// empty when the path would leave it. For tools and tests.
std::filesystem::path HostPathOf(const char16_t* devicePath);
std::filesystem::path DeviceRoot();

}  // namespace wince
