/*
 * Adds the module's COM classes and file filters to the user's registry and takes them out again.
 * Entries expands the class tables and the constants into one ordered list of values, which
 * RegisterServer writes one by one. UnregisterServer keeps no record of what was written; it
 * deletes the keys that OwnedKeys derives from the same tables. A value added to Entries must
 * therefore lie below an owned key, or it will stay behind after unregistering.
 */
#include "gantrel/registration.h"

#include <string>
#include <vector>

#include "gantrel/classes.h"
#include "platform/com/activation.h"
#include "platform/os/debugout.h"
#include "platform/os/registry.h"

namespace gantrel {

namespace {

struct JobClass {
    CLSID clsid;
    const char* progId;
    const char* description;
};

// The descriptions are written as the hand controller's software expects them.
const JobClass kJobClasses[] = {
    {CLSID_PellionJob, "QuarrInc.PellionJob", "PellionJob Class"},
    {CLSID_PellionNote, "QuarrInc.PellionNote", "PellionNote Class"},
    {CLSID_PellionGpsReceiver, "QuarrInc.PellionGpsReceiver", "PellionGpsReceiver Class"},
    {CLSID_PellionGpsAntenna, "QuarrInc.PellionGpsAntenna", "PellionGpsAntenna Class"},
    {CLSID_PellionGpsReceiverStatus, "QuarrInc.PellionGpsReceiverStatus", "PellionGpsReceiverStatus Class"},
    {CLSID_PellionGpsSettings, "QuarrInc.PellionGpsSettings", "PellionGpsSettings Class"},
    {CLSID_PellionGpsTrackingStatus, "QuarrInc.PellionGpsTrackingStatus", "PellionGpsTrackingStatus Class"},
    {CLSID_PellionGpsAntennaHeight, "QuarrInc.PellionGpsAntennaHeight", "PellionGpsAntennaHeightClass"},
    {CLSID_PellionGpsPointObservation, "QuarrInc.PellionGpsPointObservation", "PellionGpsPointObservationClass"},
    {CLSID_PellionGpsTimeOffset, "QuarrInc.PellionGpsTimeOffset", "PellionGpsTimeOffset Class"},
};

struct FilterClass {
    CLSID clsid;
    const char* extension;
    const char* shortName;  // "PellionStaticFilterClass"
    const char* progId;     // "PellionStaticFilter.PellionStaticFilterClass"
    const char* description;
    // Has no leading dot, unlike extension, which serves directly as a key name: ".sta" becomes a
    // key, while "stx" is only written as data.
    const char* newExtension;
};

const FilterClass kFilters[] = {
    {CLSID_PellionStaticFilterClass, ".sta", "PellionStaticFilterClass",
     "PellionStaticFilter.PellionStaticFilterClass", "Pellion Static Filter Class", "stx"},
    {CLSID_PellionKinematicFilterClass, ".kin", "PellionKinematicFilterClass",
     "PellionKinematicFilter.PellionKinematicFilterClass", "Pellion Kinematic Filter Class", "kix"},
};

constexpr const char* kJobTypeLib = "{4F31B698-3E48-11D4-A33A-001083349F2D}";
constexpr const char* kRemoteTypeLib = "{C0B6F3CD-74A6-11D5-86C3-0060B0F81A00}";
constexpr const char* kFilterTypeLib = "{A4BD87E0-E3E8-11D5-A7AA-00606772164E}";
constexpr const char* kRemoteProgId = "CeFileFilter.CePellionJob";
constexpr const char* kRemoteDescription = "CePellionJob Class";

// Expects a key relative to the classes root, without a leading backslash, since it adds the
// separator itself.
std::string Classes(const std::string& key) { return std::string(com::kClassesRoot) + "\\" + key; }

// An entry with an empty name sets the key's default value, as is usual in the registry; a key may
// appear in several entries with different names.
struct Entry {
    std::string key, name, text;
};

// Every value the registration writes, in order.
std::vector<Entry> Entries(const std::string& module)
{
    std::vector<Entry> e;
    // Writes both the versioned and the plain ProgID, each leading to the same class id. For
    // QuarrInc.PellionJob that is QuarrInc.PellionJob.1 and QuarrInc.PellionJob, with CurVer
    // pointing from the plain name to the versioned one.
    auto progIds = [&](const std::string& progId, const char* description, const std::string& clsid, bool curVer) {
        e.push_back({Classes(progId + ".1"), "", description});
        e.push_back({Classes(progId + ".1\\CLSID"), "", clsid});
        e.push_back({Classes(progId), "", description});
        e.push_back({Classes(progId + "\\CLSID"), "", clsid});
        if (curVer)
            e.push_back({Classes(progId + "\\CurVer"), "", progId + ".1"});
    };
    // A null threading or typeLib leaves that value out altogether. Without a ThreadingModel, COM
    // creates the objects in the process's main single-threaded apartment.
    auto classKey = [&](const CLSID& id, const std::string& progId, const char* description,
                        const char* threading, const char* typeLib) {
        const std::string key = com::ClassKey(id);
        e.push_back({key, "", description});
        e.push_back({key + "\\ProgID", "", progId + ".1"});
        e.push_back({key + "\\VersionIndependentProgID", "", progId});
        e.push_back({key + "\\InprocServer32", "", module});
        if (threading)
            e.push_back({key + "\\InprocServer32", "ThreadingModel", threading});
        if (typeLib)
            e.push_back({key + "\\TypeLib", "", typeLib});
    };
    for (const JobClass& c : kJobClasses) {
        // Only the job itself gets CurVer and a type library, which makes 10 entries; the nine
        // record classes get 8 each. With 11 for the remote class and 23 for each of the two
        // filters, the list holds 139 entries.
        const bool job = IsEqualGUID(c.clsid, CLSID_PellionJob);
        progIds(c.progId, c.description, com::GuidText(c.clsid), job);
        classKey(c.clsid, c.progId, c.description, nullptr, job ? kJobTypeLib : nullptr);
    }
    progIds(kRemoteProgId, kRemoteDescription, com::GuidText(CLSID_CePellionJob), true);
    classKey(CLSID_CePellionJob, kRemoteProgId, kRemoteDescription, "Apartment", kRemoteTypeLib);
    const std::string icon = module + ", 201";
    for (const FilterClass& f : kFilters) {
        const std::string clsid = com::GuidText(f.clsid);
        e.push_back({Classes(f.extension), "", "GantrelClass"});
        e.push_back({Classes(f.shortName), "", f.description});
        e.push_back({Classes(std::string(f.shortName) + "\\DefaultIcon"), "", icon});
        progIds(f.progId, f.description, clsid, true);
        e.push_back({Classes(std::string(f.progId) + "\\DefaultIcon"), "", module + ", -201"});
        classKey(f.clsid, f.progId, f.description, "Apartment", kFilterTypeLib);
        const std::string key = com::ClassKey(f.clsid);
        e.push_back({key + "\\Programmable", "", ""});
        e.push_back({key + "\\DefaultIcon", "", icon});
        e.push_back({key + "\\PegasusFilter", "Export", ""});
        e.push_back({key + "\\PegasusFilter", "Description", f.description});
        e.push_back({key + "\\PegasusFilter", "NewExtension", f.newExtension});
        const std::string service = std::string(kServiceFilters) + "\\" + f.extension;
        // Export is assigned to this filter's class id, while import gets the literal text "Binary
        // Copy".
        e.push_back({service, "DefaultExport", clsid});
        e.push_back({service, "DefaultImport", "Binary Copy"});
        // Here the class id is the name of the value and the data is empty, so the key can list
        // several filters side by side.
        e.push_back({service + "\\InstalledFilters", clsid, ""});
    }
    return e;
}

// The keys the registration owns with all below them.
std::vector<std::string> OwnedKeys()
{
    // Each class needs its ".1" key listed separately, because it is a sibling of the plain ProgID
    // and not a subkey. Subkeys such as CLSID or InprocServer32 need no line, as they go with
    // their parent.
    std::vector<std::string> keys;
    for (const JobClass& c : kJobClasses) {
        keys.push_back(com::ClassKey(c.clsid));
        keys.push_back(Classes(c.progId));
        keys.push_back(Classes(std::string(c.progId) + ".1"));
    }
    keys.push_back(com::ClassKey(CLSID_CePellionJob));
    keys.push_back(Classes(kRemoteProgId));
    keys.push_back(Classes(std::string(kRemoteProgId) + ".1"));
    for (const FilterClass& f : kFilters) {
        keys.push_back(com::ClassKey(f.clsid));
        keys.push_back(Classes(f.extension));
        keys.push_back(Classes(f.shortName));
        keys.push_back(Classes(f.progId));
        keys.push_back(Classes(std::string(f.progId) + ".1"));
        keys.push_back(std::string(kServiceFilters) + "\\" + f.extension);
    }
    return keys;
}

}  // namespace

HRESULT RegisterServer(const std::filesystem::path& module)
{
    auto store = os::UserRegistry();
    std::string error;
    // The path becomes the InprocServer32 value, so without it COM could not find the module.
    // Returning here happens before any value is written.
    if (module.empty()) {
        os::OutputDebugString("Gantrel: cannot register its classes: the module's own file is unknown");
        return E_FAIL;
    }
    // Stops at the first value that cannot be set and leaves the earlier ones in place. A later
    // successful run writes the same keys again, and UnregisterServer also removes a partial set.
    for (const Entry& e : Entries(module.string()))
        if (!store.SetValue(e.key, e.name, os::RegValue::Text(e.text), &error)) {
            os::OutputDebugString("Gantrel: cannot register its classes: " + error);
            return E_FAIL;
        }
    return S_OK;
}

HRESULT UnregisterServer()
{
    auto store = os::UserRegistry();
    // What is gone stays gone; the service's own keys above the filters stay.
    for (const std::string& key : OwnedKeys())
        store.DeleteKey(key);
    // The outcome of DeleteKey is not looked at, so the result is S_OK even when there was nothing
    // to remove.
    return S_OK;
}

}  // namespace gantrel
