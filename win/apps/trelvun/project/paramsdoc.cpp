/*
 * Holds a project's computation parameters and almanac and exchanges them with callers through
 * numbered properties. A new record or almanac is stored first; NotifyProject then climbs the
 * parent chain to the project, marks its epochs dirty and sends the change to the views of the
 * whole tree. Read and Write carry the same two members through sections of a stream, the almanac
 * ahead of the parameters. An empty time span is filled in only when the record is fetched through
 * GetParameters, and the host's almanac pane follows what is held.
 */
#include "win/apps/trelvun/project/paramsdoc.h"

#include <cstring>
#include <filesystem>

#include "indep/convert/dtserv.h"
#include "indep/except/vxbase.h"
#include "platform/ui/window.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/project/projhost.h"
#include "win/apps/trelvun/project/projtexts.h"

namespace {

// Indexed by property number minus ClearSatelliteProperty, so the order must match the enum in the
// class. FindProperty and PropertyName both depend on it.
const char* const kNames[] = {"ClearSatellite", "ComputationParameters", "Satellite", "Almanac"};
// 23 * 3600 + 59 * 60 = 86340, so a day that begins at 00:00 ends at 23:59.
constexpr int32_t kSecondsBeforeMidnight = 86340;

int NoText(void* dest, int textLen) {
    if (textLen > 0 && dest) static_cast<char*>(dest)[0] = '\0';
    return 0;
}

// The slot number travels in the pointer value itself, so src is converted and not dereferenced. A
// null pointer becomes 0 and fails the range check, as does a number above kLastSlot.
uint8_t Slot(const void* src) {
    int slot = static_cast<int>(reinterpret_cast<intptr_t>(src));
    if (slot < 1 || slot > VSatelliteSet::kLastSlot) vThrowAssert(__FILE__, __LINE__);
    return static_cast<uint8_t>(slot);
}

}  // namespace

void vNotifyDocumentTree(owl::TDocument& doc, int code, owl::TParam2 item) {
    doc.NotifyViews(code, item);
    for (owl::TDocument* child : doc.GetChildDocs()) vNotifyDocumentTree(*child, code, item);
}

// Depth first: a document's own views are asked before its children, and the first nonzero answer
// ends the walk, so later views never see the question.
bool vQueryDocumentTree(owl::TDocument& doc, int code, owl::TParam2 item) {
    for (owl::TView* view : doc.GetViews()) {
        owl::TWindow* window = view->GetWindow();
        if (window && window->HandleMessage(owl::WM_VIEWNOTIFY, static_cast<owl::TParam1>(code), item) != 0)
            return true;
    }
    for (owl::TDocument* child : doc.GetChildDocs())
        if (vQueryDocumentTree(*child, code, item)) return true;
    return false;
}

VSkyvaneParametersDocument::VSkyvaneParametersDocument(owl::TDocument* parent, VProjectHostAbstract* host)
    : owl::TFileDocument(parent), host_(host) {}

VSkyvaneParametersDocument::~VSkyvaneParametersDocument() = default;

int VSkyvaneParametersDocument::FindProperty(const char* name) {
    if (int i = owl::TFileDocument::FindProperty(name)) return i;
    if (!name) return 0;
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(name, kNames[i]) == 0) return ClearSatelliteProperty + i;
    return 0;
}

int VSkyvaneParametersDocument::PropertyFlags(int index) {
    switch (index) {
    case ClearSatelliteProperty: return owl::pfSettable;
    case ComputationParametersProperty:
    case SatelliteProperty:
    case AlmanacProperty: return owl::pfGetBinary | owl::pfSettable;
    default: return owl::TFileDocument::PropertyFlags(index);
    }
}

const char* VSkyvaneParametersDocument::PropertyName(int index) {
    if (index >= ClearSatelliteProperty && index < NextParametersProperty) return kNames[index - ClearSatelliteProperty];
    return owl::TFileDocument::PropertyName(index);
}

int VSkyvaneParametersDocument::GetProperty(int index, void* dest, int textLen) {
    if (index < ClearSatelliteProperty || index >= NextParametersProperty)
        return owl::TFileDocument::GetProperty(index, dest, textLen);
    // These properties have no text form: a request with a text length gets an empty string and 0.
    if (textLen != 0 || !dest) return NoText(dest, textLen);
    switch (index) {
    // dest must point to a live object of the property's type, because it is assigned to. This
    // case goes through GetParameters and so delivers a filled span; the satellite case copies the
    // stored member as it is.
    case ComputationParametersProperty:
        *static_cast<VSkyvaneParameters*>(dest) = GetParameters();
        return kParametersStreamSize;
    case SatelliteProperty:
        *static_cast<VSatelliteSet*>(dest) = parameters_.satellites;
        return VSatelliteSet::kBinarySize;
    case AlmanacProperty:
        if (!almanac_) return 0;
        *static_cast<VAlmanac*>(dest) = *almanac_;
        return 12;
    default: return 0;
    }
}

bool VSkyvaneParametersDocument::SetProperty(int index, const void* src) {
    switch (index) {
    // The two slot cases only mark this document dirty. NotifyProject is called just for a whole
    // record or a whole almanac.
    case ClearSatelliteProperty:
        parameters_.satellites.Remove(Slot(src));
        SetDirty();
        return true;
    case SatelliteProperty:
        parameters_.satellites.Add(Slot(src));
        SetDirty();
        return true;
    case ComputationParametersProperty:
        if (!src) return false;
        parameters_ = *static_cast<const VSkyvaneParameters*>(src);
        SetDirty();
        // The views receive the address of the stored member, so the new record has to be in place
        // before this call.
        NotifyProject(kViewParametersChanged, reinterpret_cast<owl::TParam2>(&parameters_));
        return true;
    case AlmanacProperty: {
        if (!src) return false;
        // The copy is complete before the old almanac is released, so src may point to the almanac
        // held now.
        almanac_ = std::make_unique<VAlmanac>(*static_cast<const VAlmanac*>(src));
        SetDirty();
        bool sent = NotifyProject(kViewAlmanacChanged, reinterpret_cast<owl::TParam2>(almanac_.get()));
        ShowAlmanacPane(PaneMode::kFile);
        // False means that no project was found above; the new almanac is stored and shown all the
        // same.
        return sent;
    }
    default: return owl::TFileDocument::SetProperty(index, src);
    }
}

bool VSkyvaneParametersDocument::Close() {
    ShowAlmanacPane(PaneMode::kClear);
    return owl::TFileDocument::Close();
}

VSkyvaneParameters VSkyvaneParametersDocument::GetParameters() {
    ApplyDefaultSpan();
    return parameters_;
}

// Equal begin and end mean that no span was chosen. The default is written into parameters_, so
// later calls find it set and keep it, but the document is not marked dirty: fetching the record
// alone gives no reason to save. Without a host there is no clock to ask and the span stays empty.
void VSkyvaneParametersDocument::ApplyDefaultSpan() {
    if (!(parameters_.begin == parameters_.end) || !host_) return;
    // Today's midnight on the clock the user reads, so the span shows 00:00.
    GPSTEMPS begin =
        VDateTimeServer::StartOfShownDay(host_->CurrentTime(), host_->GetTimeFormat(), host_->GetLocalOffset());
    GPSTEMPS end = begin + kSecondsBeforeMidnight * kTicksPerSecond;
    end.Normalize();
    parameters_.begin = begin;
    parameters_.end = end;
}

bool VSkyvaneParametersDocument::NotifyProject(int code, owl::TParam2 item) {
    for (owl::TDocument* doc = GetParentDoc(); doc; doc = doc->GetParentDoc()) {
        // The project is recognised by its property name, not its type: the nearest ancestor that
        // yields a non-null epoch document is taken.
        int index = doc->FindProperty("EpochDocument");
        VEpochDocument* epochs = nullptr;
        if (index == 0 || doc->GetProperty(index, &epochs) == 0 || !epochs) continue;
        // Marked before the views are told, so a view that asks for epochs during the notification
        // does not get results for the old data.
        epochs->SetDirty(true);
        vNotifyDocumentTree(*doc, code, item);
        return true;
    }
    return false;
}

void VSkyvaneParametersDocument::ShowAlmanacPane(PaneMode mode) {
    if (!host_) return;
    // The text stays empty, which clears the pane, for kClear, for no almanac and for an almanac
    // without a name.
    std::string text;
    if (mode != PaneMode::kClear && almanac_ && almanac_->GetName()[0] != '\0') {
        text = std::filesystem::path(almanac_->GetName()).filename().string();
        if (mode == PaneMode::kCopy) text = sProjectText(kTextCopyOf, text);
    }
    host_->SetAlmanacPane(text);
}

bool VSkyvaneParametersDocument::Read(std::istream& in) {
    VProjectSectionHeader header;
    if (!(in >> header)) return false;
    if (header.GetName() == "Almanac") {
        // Read into a separate object, so a failed read leaves the almanac held so far untouched.
        auto almanac = std::make_unique<VAlmanac>();
        VStreamVersion version = header.GetVersion();
        VVersionedIStream versioned(in, version);
        versioned >> *almanac;
        // good() also fails at end of input, which is right here because the computation section
        // must still follow.
        if (!in.good()) return false;
        almanac_ = std::move(almanac);
        // Replaces the almanac header, so the checks below see the computation header whether or
        // not an almanac came first.
        if (!(in >> header)) return false;
    } else {
        // A stream without the section means a project without an almanac, so one left from an
        // earlier read is dropped.
        almanac_.reset();
    }
    ShowAlmanacPane(PaneMode::kCopy);
    if (header.GetName() != "Computation") return false;
    VStreamVersion version = header.GetVersion();
    unreadableVersion_.reset();
    // Only the exact current version is accepted. The refusal comes before any parameter is read,
    // so parameters_ keeps its values, though the almanac has already been replaced.
    if (!(version == kParametersStreamVersion)) {
        unreadableVersion_ = version;
        return false;
    }
    VVersionedIStream versioned(in, version);
    versioned >> parameters_;
    return in.good();
}

bool VSkyvaneParametersDocument::Write(std::ostream& out) {
    if (almanac_) {
        out << kAlmanacSection;
        VVersionedOStream versioned(out, VAlmanac::kStreamVersion);
        versioned << *almanac_;
    }
    out << kComputationSection;
    VVersionedOStream versioned(out, kParametersStreamVersion);
    // Writes the member directly, so a span nobody has fetched yet is saved empty and gets its
    // default after the next load.
    versioned << parameters_;
    // Stream errors persist, so one check covers both sections; the dirty flag survives a failed
    // write.
    if (!out.good()) return false;
    SetDirty(false);
    return true;
}
