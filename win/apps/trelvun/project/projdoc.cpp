/*
 * Ties the parameters, site, control-points and epoch documents into one project and presents
 * their properties as a single numbered range. Numbers below NextProjectProperty are answered here
 * or by the base class; higher ones go through MapProperty to a child. The epoch code reads its
 * input back through the private VEpochProjectAbstract methods, and a changed site or
 * control-point selection marks the epochs dirty before they are computed. Opening takes the site
 * table, then the project file, then the control points, and a read-only table takes write access
 * from the whole project. Commit saves the project file before the tables.
 */
#include "win/apps/trelvun/project/projdoc.h"

#include <cstring>

#include "win/apps/trelvun/project/projhost.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/project/hlpprojc.h"

namespace {

// Indexed by property number minus NextProperty, so the order must match the project's enum.
const char* const kProjectNames[] = {"SkyvaneParametersDocument", "SiteDocument", "GlobalSiteDocument",
                              "EpochDocument",             "VersionNumber", "ProjectionName"};

// Returns the number of characters copied, without the terminator. Empty text therefore gives 0,
// the same as a missing buffer.
int CopyText(const std::string& text, void* dest, int textLen) {
    if (!dest || textLen <= 0) return 0;
    int n = std::min(static_cast<int>(text.size()), textLen);
    std::memcpy(dest, text.data(), static_cast<size_t>(n));
    static_cast<char*>(dest)[n] = '\0';
    return n;
}

VEpochSite EpochSiteOf(const VSite& site) {
    VEpochSite out;
    out.name = site.GetName();
    const VCoordinate c = site.GetCoordinate();
    // In a site coordinate y is the latitude and x the longitude.
    out.position.latitude = c.y;
    out.position.longitude = c.x;
    out.position.height = c.z;
    out.obstructions.Append(VSiteObstructionList(site.GetObstructionDataManager()));
    return out;
}

}  // namespace

VEpochChildDocument::VEpochChildDocument(VSkyvaneProjectDocument& parent, VEpochProjectAbstract& project,
                                         VEpochUserInterfaceAbstract& ui)
    : owl::TDocument(&parent), epochs_(project, ui) {}

int VEpochChildDocument::FindProperty(const char* name) {
    if (int i = owl::TDocument::FindProperty(name)) return i;
    return VEpochDocument::FindProperty(name);
}

int VEpochChildDocument::PropertyFlags(int index) {
    // The epoch numbers are tried first and 0 passes the question on to the base class;
    // FindProperty asks in the opposite order.
    if (int f = VEpochDocument::PropertyFlags(index)) return f;
    return owl::TDocument::PropertyFlags(index);
}

const char* VEpochChildDocument::PropertyName(int index) {
    if (const char* n = VEpochDocument::PropertyName(index)) return n;
    return owl::TDocument::PropertyName(index);
}

int VEpochChildDocument::GetProperty(int index, void* dest, int textLen) {
    if (index == VEpochDocument::kEpochIteratorProperty || index == VEpochDocument::kComputeEpochProperty) {
        if (textLen != 0 || !dest) return 0;
        // The cast holds because the constructor accepts only a VSkyvaneProjectDocument as parent.
        auto& project = static_cast<VSkyvaneProjectDocument&>(*GetParentDoc());
        // A site table edit since the last computation may have moved the site.
        if (project.Sites().IsSelectionChanged() || project.ControlPoints().IsSelectionChanged())
            epochs_.SetDirty(true);
        if (index == VEpochDocument::kComputeEpochProperty) {
            *static_cast<int*>(dest) = epochs_.ComputeEpoch() ? 1 : 0;
            // Only a successful computation clears the flag, so after a failure the epochs still
            // count as out of date.
            if (*static_cast<int*>(dest)) epochs_.SetDirty(false);
            return sizeof(int);
        }
        *static_cast<std::unique_ptr<VEpochIterator>*>(dest) = epochs_.CreateEpochIterator();
        return sizeof(void*);
    }
    return owl::TDocument::GetProperty(index, dest, textLen);
}

bool OpenLocationTable(VSiteFileLayerDocument& doc, int mode, const std::string& path) {
    // With an error_code, exists does not throw; a path that cannot be examined counts as missing.
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec)) return doc.Open(mode, path.c_str());
    if (!doc.Open(mode, "")) return false;
    // The path is set after opening with an empty name, so that a later commit knows where the
    // table belongs.
    doc.SetDocPath(path);
    return true;
}

// True for a table that has a path but no file there, as OpenLocationTable leaves it. Commit uses
// this to write such a table even when nothing in it changed.
static bool TableMissing(VSiteFileLayerDocument& doc) {
    std::error_code ec;
    return !doc.GetDocPath().empty() && !std::filesystem::exists(doc.GetDocPath(), ec);
}

VSkyvaneProjectDocument::VSkyvaneProjectDocument(VProjectHostAbstract& host, std::filesystem::path controlPointsPath)
    : host_(host), controlPointsPath_(std::move(controlPointsPath)) {
    // A new project may be saved until a read-only file or table says otherwise.
    SetOpenMode(owl::ofWrite);
    // MapProperty, NumProperties and FindProperty dereference all four children, so each must
    // exist before a forwarded property is used.
    parameters_ = std::make_unique<VSkyvaneParametersDocument>(this, &host_);
    sites_ = std::make_unique<VSiteFileLayerDocument>(this);
    sites_->SetUi(&host_);
    controlPoints_ = std::make_unique<VSiteFileLayerDocument>(this);
    controlPoints_->SetUi(&host_);
    epochs_ = std::make_unique<VEpochChildDocument>(*this, static_cast<VEpochProjectAbstract&>(*this), host_);
}

VSkyvaneProjectDocument::~VSkyvaneProjectDocument() {
    // Children first: they notify through this document while closing.
    epochs_.reset();
    controlPoints_.reset();
    sites_.reset();
    parameters_.reset();
    host_.SetDocumentTitle("");
}

// Children in forwarding order; each forwards its numbers from its first own one.
owl::TDocument* VSkyvaneProjectDocument::MapProperty(int index, int& childIndex) {
    // index must be at least NextProjectProperty, which callers check first; a smaller one would
    // be taken for the first child's. NumProperties gives a child's last number, hence the + 1 in
    // the span. If the parameters span 4 numbers, NextProjectProperty + 5 fails the first test,
    // next moves up by 4, and the site document gets its own number NextProperty + 1.
    int next = NextProjectProperty;
    for (owl::TDocument* child : {static_cast<owl::TDocument*>(parameters_.get()),
                                  static_cast<owl::TDocument*>(sites_.get()),
                                  static_cast<owl::TDocument*>(epochs_.get()),
                                  static_cast<owl::TDocument*>(controlPoints_.get())}) {
        int span = child->NumProperties() - owl::TDocument::NextProperty + 1;
        if (index < next + span) {
            childIndex = index - next + owl::TDocument::NextProperty;
            return child;
        }
        next += span;
    }
    return nullptr;
}

// Gives the highest valid number, not a plain count. The spans must be computed as in MapProperty,
// or the last properties could not be reached.
int VSkyvaneProjectDocument::NumProperties() {
    int count = NextProjectProperty - 1;
    for (owl::TDocument* child : {static_cast<owl::TDocument*>(parameters_.get()),
                                  static_cast<owl::TDocument*>(sites_.get()),
                                  static_cast<owl::TDocument*>(epochs_.get()),
                                  static_cast<owl::TDocument*>(controlPoints_.get())})
        count += child->NumProperties() - owl::TDocument::NextProperty + 1;
    return count;
}

// The reverse of MapProperty: a child's own number is shifted to that child's place in the
// project's range. Names of the project itself win over those of the children.
int VSkyvaneProjectDocument::FindProperty(const char* name) {
    if (int i = owl::TDocument::FindProperty(name)) return i;
    if (!name) return 0;
    for (int i = 0; i < int(NextProjectProperty) - int(NextProperty); ++i)
        if (std::strcmp(name, kProjectNames[i]) == 0) return NextProperty + i;
    int next = NextProjectProperty;
    for (owl::TDocument* child : {static_cast<owl::TDocument*>(parameters_.get()),
                                  static_cast<owl::TDocument*>(sites_.get()),
                                  static_cast<owl::TDocument*>(epochs_.get()),
                                  static_cast<owl::TDocument*>(controlPoints_.get())}) {
        int own = child->FindProperty(name);
        // A smaller number is 0 or a property of the base class, which is not forwarded, so the
        // search goes on. The site and control-points documents share a class, so a name known to
        // both resolves to the site document.
        if (own >= NextProperty) return next + own - NextProperty;
        next += child->NumProperties() - NextProperty + 1;
    }
    return 0;
}

int VSkyvaneProjectDocument::PropertyFlags(int index) {
    if (index < NextProperty) return owl::TDocument::PropertyFlags(index);
    if (index < NextProjectProperty)
        return index == ProjectionNameProperty ? owl::pfGetText | owl::pfSettable
               : index == VersionNumberProperty ? owl::pfGetText | owl::pfGetBinary
                                                : owl::pfGetBinary;
    int own = 0;
    owl::TDocument* child = MapProperty(index, own);
    return child ? child->PropertyFlags(own) : 0;
}

const char* VSkyvaneProjectDocument::PropertyName(int index) {
    if (index < NextProperty) return owl::TDocument::PropertyName(index);
    if (index < NextProjectProperty) return kProjectNames[index - NextProperty];
    int own = 0;
    owl::TDocument* child = MapProperty(index, own);
    return child ? child->PropertyName(own) : nullptr;
}

int VSkyvaneProjectDocument::GetProperty(int index, void* dest, int textLen) {
    if (index < NextProperty) return owl::TDocument::GetProperty(index, dest, textLen);
    // Hands out a child's address in binary form only. The project keeps ownership, and since the
    // address passes through void*, the caller must read it back as exactly the type stored.
    auto pointer = [&](void* p) {
        if (textLen != 0 || !dest) return CopyText("", dest, textLen);
        std::memcpy(dest, &p, sizeof p);
        return static_cast<int>(sizeof p);
    };
    switch (index) {
    case ParametersDocumentProperty: return pointer(parameters_.get());
    case SiteDocumentProperty: return pointer(sites_.get());
    case GlobalSiteDocumentProperty: return pointer(controlPoints_.get());
    // This is the VEpochDocument inside the child, not the child document itself; NotifyProject in
    // the parameters document reads it as such.
    case EpochDocumentProperty: return pointer(&epochs_->Epochs());
    case VersionNumberProperty: {
        unsigned char major = 0, minor = 0;
        header_.GetRevision(major, minor);
        if (textLen == 0) {
            if (!dest) return 0;
            // Major goes in the upper 16 bits: revision 2.5 gives 2 * 65536 + 5 = 131077, and
            // "2.5" as text.
            int32_t v = major * 65536 + minor;
            std::memcpy(dest, &v, sizeof v);
            return sizeof v;
        }
        return CopyText(std::to_string(major) + "." + std::to_string(minor), dest, textLen);
    }
    case ProjectionNameProperty:
        if (textLen == 0) return 0;
        return CopyText(projectionName_, dest, textLen);
    default: break;
    }
    int own = 0;
    owl::TDocument* child = MapProperty(index, own);
    if (!child) return CopyText("", dest, textLen);
    // Marks the epochs before the read is forwarded, so the next computation takes up the changed
    // site.
    if (child == sites_.get() && own == VSiteFileLayerDocument::SelectedSiteProperty && sites_->IsSelectionChanged())
        epochs_->Epochs().SetDirty(true);
    return child->GetProperty(own, dest, textLen);
}

bool VSkyvaneProjectDocument::SetProperty(int index, const void* src) {
    if (index < NextProperty) return owl::TDocument::SetProperty(index, src);
    if (index == ProjectionNameProperty) {
        if (!src) return false;
        // Clearing the array first removes the tail of a longer old name, and copying at most 11
        // of the 12 bytes keeps the last one as terminator. A 14-character name is cut to its
        // first 11. src must not be projectionName_ itself, which is erased before the copy.
        std::memset(projectionName_, 0, sizeof projectionName_);
        std::strncpy(projectionName_, static_cast<const char*>(src), kProjectionNameSize - 1);
        SetDirty();
        return true;
    }
    // The project's other own properties are read-only.
    if (index < NextProjectProperty) return false;
    int own = 0;
    owl::TDocument* child = MapProperty(index, own);
    return child && child->SetProperty(own, src);
}

bool VSkyvaneProjectDocument::Open(int mode, const char* path) {
    // Cleared on opening, since CanClose may have set it for the previous project and Revert would
    // then skip the reload.
    closing_ = false;
    owl::TFileDocument::Open(mode, path);
    return OpenLocationTable(*sites_, mode, sites_->GetDocPath()) && OpenLocationTable(*controlPoints_, mode, controlPointsPath_);
}

bool VSkyvaneProjectDocument::InitDocument() { return OpenDocument(nullptr, nullptr, nullptr); }

bool VSkyvaneProjectDocument::InitDocument(std::string& file, dbase::MemoryTable& sites,
                                           dbase::MemoryTable& controlPoints) {
    return OpenDocument(&file, &sites, &controlPoints);
}

// The project's file and tables are the caller's bytes when given.
bool VSkyvaneProjectDocument::OpenDocument(std::string* file, dbase::MemoryTable* sites,
                                           dbase::MemoryTable* controlPoints) {
    closing_ = false;
    // Also set when null, so a project opened from disk does not keep the bytes of an earlier one
    // in memory.
    memoryFile_ = file;
    if (!(sites ? sites_->Open(kDocModeWrite, *sites) : OpenLocationTable(*sites_, kDocModeWrite, sites_->GetDocPath())))
        return false;
    // A new project has neither bytes nor a path and keeps its initial values; otherwise a failed
    // load stops the opening.
    if ((file || !GetDocPath().empty()) && !Load(file)) return false;
    // Write access is only ever taken away here, so one read-only table is enough to make the
    // project read-only.
    if ((sites_->GetOpenMode() & kDocModeWrite) == 0) SetOpenMode(GetOpenMode() & ~owl::ofWrite);
    UpdateTitle();
    if (!(controlPoints ? controlPoints_->Open(kDocModeWrite, *controlPoints)
                        : OpenLocationTable(*controlPoints_, kDocModeWrite, controlPointsPath_.string())))
        return false;
    if ((controlPoints_->GetOpenMode() & kDocModeWrite) == 0) SetOpenMode(GetOpenMode() & ~owl::ofWrite);
    // Repeated because the control-points table may just have removed write access, which the
    // title shows.
    UpdateTitle();
    return true;
}

bool VSkyvaneProjectDocument::Close() {
    parameters_->Close();
    epochs_->Epochs().Close();
    sites_->Close();
    controlPoints_->Close();
    // The bytes belong to the caller, who has to keep them only while the project is open.
    memoryFile_ = nullptr;
    return owl::TFileDocument::Close();
}

bool VSkyvaneProjectDocument::Commit(bool force) {
    // The project file goes first; if it cannot be saved, the tables are left alone.
    if (!Save()) return false;
    try {
        // force applies to the site table but not to the control points, which are written only
        // when changed.
        if ((force || sites_->IsDirty() || TableMissing(*sites_)) && !sites_->Commit(true)) return false;
        if (controlPoints_->IsDirty() && !controlPoints_->Commit(true)) return false;
    } catch (const std::exception& e) {
        // An exception from a table becomes a message and a false result; the project file has
        // been written by then.
        host_.ShowMessage(sProjectText(kTextCannotSave, e.what()));
        return false;
    }
    return owl::TFileDocument::Commit(force);
}

bool VSkyvaneProjectDocument::Revert(bool clear) {
    // Reloads only if something changed, the project is not being closed and there is a source to
    // read. Load takes the bytes in memory when memoryFile_ is set, else the file at the path.
    if (IsProjectDirty() && !closing_ && (memoryFile_ || !GetDocPath().empty()) && !Load(memoryFile_)) return false;
    if (!owl::TFileDocument::Revert(clear)) return false;
    sites_->RevertChanges();
    controlPoints_->RevertChanges();
    sites_->SetDirty(false);
    controlPoints_->SetDirty(false);
    return true;
}

bool VSkyvaneProjectDocument::CanClose() {
    // Lets a Revert during closing skip the reload of data about to be discarded. The flag stays
    // set until Open or OpenDocument clears it.
    closing_ = true;
    return true;
}

bool VSkyvaneProjectDocument::SetDocPath(const std::string& path) {
    bool ok = owl::TFileDocument::SetDocPath(path);
    // The call stands left of && ok, so it runs even after an earlier failure and the children do
    // not end up with different paths. The control points are left out because their table has a
    // path of its own.
    ok = parameters_->SetDocPath(path) && ok;
    ok = sites_->SetDocPath(path) && ok;
    // Views get a null item for an empty path, otherwise the path as the project now holds it.
    vNotifyDocumentTree(*this, kViewProjectPathChanged,
                        reinterpret_cast<owl::TParam2>(path.empty() ? nullptr : GetDocPath().c_str()));
    UpdateTitle();
    return ok;
}

bool VSkyvaneProjectDocument::IsProjectDirty() {
    return IsDirty() || parameters_->IsDirty() || sites_->IsDirty() || controlPoints_->IsDirty();
}

void VSkyvaneProjectDocument::UpdateTitle() {
    if (GetDocPath().empty()) SetTitle(lpszProjectText(kTextNewProject));
    else SetTitle(std::filesystem::path(GetDocPath()).filename().string());
    // Only the host's title carries the read-only wording; the document's own title stays the
    // plain file name.
    host_.SetDocumentTitle(IsWritable() ? GetTitle() : sProjectText(kTextReadOnly, GetTitle()));
}

bool VSkyvaneProjectDocument::GetAlmanac(VAlmanac& almanac) const {
    if (!parameters_->GetAlmanac()) return false;
    almanac = *parameters_->GetAlmanac();
    return true;
}

// Although const, this can change the parameters document: GetParameters fills in an empty span.
VSkyvaneParameters VSkyvaneProjectDocument::GetComputationParameters() const { return parameters_->GetParameters(); }

bool VSkyvaneProjectDocument::GetSelectedSite(VEpochSite& site) const {
    VSite selected;
    // The open check comes first, so a closed table counts as having no selection. site is written
    // only on success.
    if (!sites_->IsOpen() || !sites_->SelectedSite(selected)) return false;
    site = EpochSiteOf(selected);
    return true;
}

bool VSkyvaneProjectDocument::GetSelectedControlPoint(VEpochSite& site) const {
    VSite selected;
    if (!controlPoints_->IsOpen() || !controlPoints_->SelectedSite(selected)) return false;
    site = EpochSiteOf(selected);
    return true;
}

int VSkyvaneProjectDocument::GetDopAxis() const { return host_.GetDopAxis(); }
int VSkyvaneProjectDocument::GetDopPlotTop() const { return host_.GetDopPlotTop(); }
int VSkyvaneProjectDocument::GetColorCount() const { return host_.GetColorCount(); }

std::unique_ptr<VProjectionConversionHelper> VSkyvaneProjectDocument::GetDisplayProjection() const {
    // A setting of 0 means no projection, and the caller gets null. The setting is looked up on
    // each call, not kept here.
    if (nProjectionIdSetting(sProgramSettingsFile()) == 0) return nullptr;
    return std::make_unique<VProjectionConversionHelper>();
}
