#pragma once
// The projection, datum and local-grid dialogs' entries of the program's
// string table, and the one way their rules ask the user something: a
// messenger that the windows implement with message boxes and tests with a
// script.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/os/stringtable.h"

enum VProjTextId : uint32_t {
    kTextProjConfiguration = 1000,
    kTextProjCannotProject = 2501,
    kTextProjDataFileMissing = 2502,
    kTextUnitMeters = 2503,
    kTextUnitIntlFeet = 2504,
    kTextUnitUsFeet = 2505,
    kTextUnitWorking = 2506,
    kTextProjCaption = 8999,
    kTextDatumNameUsed = 9001,
    kTextEllipsoidFileMissing = 9002,
    kTextDatumFileMissing = 9003,
    kTextTypesFileMissing = 9004,
    kTextTemplatesFileMissing = 9005,
    kTextStatePlaneFileMissing = 9006,
    kTextTypeUnknown = 9007,
    kTextDatumOfProjectionMissing = 9008,
    kTextDatumEllipsoidInvalid = 9009,
    kTextStatePlaneZoneMissing = 9010,
    kTextUserFileFull = 9011,
    kTextTooManyProjections = 9012,
    kTextTooManyDatums = 9013,
    kTextDatumWillMove = 9014,
    kTextDeletingWillDelete = 9021,
    kTextDeletingDatum = 9022,
    kTextDeletingProjection = 9023,
    kTextDatumUsedByLocalGrid = 9024,
    kTextEditButton = 9025,
    kTextViewButton = 9026,
    kTextUserDatumCreated = 9031,
    kTextUserProjectionCreated = 9032,
    kTextUserFileUnreadable = 9040,
    kTextUnitCustom = 9041,
    kTextNoDatumListed = 9042,
    kTextEllipsoidNotListed = 9043,
    kTextStatePlaneNoZone = 9044,
    kTextLocalGridNoBase = 9045,
    kTextLargeRotation = 9088,
    kTextUnitMetersRow = 9300,
    kTextUnitIntlFeetRow = 9301,
    kTextUnitUsFeetRow = 9302,
    kTextProjNameUsed = 9351,
    kTextProjCannotBuild = 9352,
    kTextUserFileNotSaved = 9353,
    kTextProjNameEmpty = 9354,
    kTextColName = 12700,
    kTextColRefX = 12701,
    kTextColRefY = 12702,
    kTextColLatitude = 12703,
    kTextColLongitude = 12704,
    kTextColLocalX = 12705,
    kTextColLocalY = 12706,
    kTextColResX = 12707,
    kTextColResY = 12708,
    kTextNewPoint = 12709,
    kTextSameAsBasedOn = 12714,
    kTextCannotComputeGrid = 12715,
    kTextInvalidCoordinate = 12716,
    kTextCannotBuildConverter = 12717,
    kTextReferenceNotComputed = 12718,
    kTextPointNameEmpty = 12719,
    kTextPointNameExists = 12720,
    kTextRecomputeGrid = 12721,
    kTextGridListFull = 12722,
    kTextNoReferenceProjection = 12723,
    kTextGridFileNotSaved = 12724,
    kTextGridNeverComputed = 12725,
    kTextUtmAutoNoZone = 12726,
    kTextEditUsedByLocalGrid = 12727,
    kTextGridFilesNotSaved = 12728,
    kTextGridFileNotDeleted = 12729,
    kTextGridFilesNotDeleted = 12730,
    kTextGridCellNotNumber = 12731,
    kTextUtmZoneUnreadable = 12732,
};

std::span<const os::StringEntry> ProjectionStringEntries();
std::string sProjText(uint32_t id);
// The text with each "%s" or "%d", in order, replaced by the next argument.
std::string sProjText(uint32_t id, std::initializer_list<std::string> args);

// Answers as the message boxes give them.
enum : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };
enum class VAskKind { Warning, Information, Question };
enum class VAskButtons { Ok, OkCancel, YesNo, YesNoCancel };

class VProjMessenger {
public:
    virtual ~VProjMessenger() = default;
    // Shows `text` (caption "Projection Management") and returns the answer.
    virtual int Ask(uint32_t id, const std::string& text, VAskKind kind, VAskButtons buttons) = 0;

    int Tell(uint32_t id, std::initializer_list<std::string> args = {}, VAskKind kind = VAskKind::Warning) {
        return Ask(id, sProjText(id, args), kind, VAskButtons::Ok);
    }
    // The delete confirmation: what goes with `subject`; `second` is the
    // line about a definition that moves to another datum (empty for none).
    // True for OK.
    virtual bool ConfirmDelete(const std::string& subject, const std::vector<std::string>& names,
                               const std::string& second) = 0;

    int Question(uint32_t id, std::initializer_list<std::string> args, VAskButtons buttons,
                 VAskKind kind = VAskKind::Question) {
        return Ask(id, sProjText(id, args), kind, buttons);
    }
};
