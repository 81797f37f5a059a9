/*
 * Holds the message, label and column texts for the projection, datum and local-grid rules in one
 * constant table and turns a number into text. A lookup goes through sModuleText with this table;
 * the form with arguments first makes that same lookup and then fills the markers in the copy it
 * got, so the table itself is never altered. Other code can read the whole table through the span.
 * The table has to stay sorted by number, which is checked when the program is built.
 */
#include "win/project/rules/prjtexts.h"

#include "win/owlext/validatr/valtexts.h"

namespace {

// Callers pass arguments by position, so a reworded text must keep its markers in the same number
// and order. kTextStatePlaneZoneMissing, for example, takes three: the State Plane entry, the
// definition file, then the projection. Both %s and %d receive ready-made text, so a count has to
// be turned into a string by the caller. The table is constexpr because the check below reads it
// at compile time.
constexpr os::StringEntry kEntries[] = {
    {kTextProjConfiguration, "%s Configuration"},
    {kTextProjCannotProject,
     "Cannot be projected using this coordinate system. Please select another one, or change the point coordinates."},
    {kTextProjDataFileMissing, "Data file %s not found."},
    {kTextUnitMeters, "(meters)"},
    {kTextUnitIntlFeet, "(intl. feet)"},
    {kTextUnitUsFeet, "(feet)"},
    {kTextUnitWorking, "(working units)"},
    {kTextProjCaption, "Projection Management"},
    {kTextDatumNameUsed, "This datum name is already in use. Please select another one."},
    {kTextEllipsoidFileMissing, "Ellipsoid data file %s not found."},
    {kTextDatumFileMissing, "Datum data file %s not found."},
    {kTextTypesFileMissing, "Projection Types data file %s not found."},
    {kTextTemplatesFileMissing, "Template Projection data file %s not found."},
    {kTextStatePlaneFileMissing, "State Plane data file %s not found."},
    {kTextTypeUnknown,
     "Projection type of %s unknown.  Can not add it to the list of available projections.  Do you want to remove "
     "it from your user file?"},
    {kTextDatumOfProjectionMissing,
     "The datum of projection %s could not be found.  Changing the projection's datum to NAD83."},
    {kTextDatumEllipsoidInvalid, "Datum %s is using an invalid ellipsoid.  Changing the datum's ellipsoid to WGS84."},
    {kTextStatePlaneZoneMissing,
     "State Plane %s could not be found in the State Plane definition file %s.  Cannot edit projection %s."},
    {kTextUserFileFull,
     "The user projection file %s has reached maximum capacity. Erase that file if you want to create more "
     "projections."},
    {kTextTooManyProjections, "No more than 1000 user projections can be created."},
    {kTextTooManyDatums, "No more than 1000 user datums can be created."},
    {kTextDatumWillMove, "\"%s\" projection's datum will be modified to %s."},
    {kTextDeletingWillDelete, "Deleting the %s will delete the following projections."},
    {kTextDeletingDatum, "Deleting Datum"},
    {kTextDeletingProjection, "Deleting Projection"},
    {kTextDatumUsedByLocalGrid,
     "This datum is used by a local grid mapping.  Editing it\u2019s  parameters will invalidate local mapping baesd "
     "on it.  Do you want to continue?"},
    {kTextEditButton, "Edit"},
    {kTextViewButton, "View"},
    {kTextUserDatumCreated, "User Datum file %s not found. A new one has been created for you."},
    {kTextUserProjectionCreated, "User Projection data file %s not found. A new one has been created for you."},
    {kTextUserFileUnreadable,
     "The user file %s exists but cannot be read (it may be damaged or from another version).  It has been left "
     "as it is.  Repair, move or remove it, then open this dialog again."},
    {kTextUnitCustom, "Other (%s m)"},
    {kTextNoDatumListed, "No datum can be selected for this projection.  Add a datum first."},
    {kTextEllipsoidNotListed,
     "The ellipsoid of this datum (code %s) is not in the ellipsoid list.  Select an ellipsoid from the list."},
    {kTextStatePlaneNoZone, "The State Plane definition file %s holds no zone."},
    {kTextLocalGridNoBase, "Select the projection the local grid is based on."},
    {kTextLargeRotation,
     "Warning: Very large datum rotation value(s) have been provided. \nClick CANCEL to edit these entries or click "
     "OK to continue."},
    {kTextUnitMetersRow, "Meters"},
    {kTextUnitIntlFeetRow, "International Feet"},
    {kTextUnitUsFeetRow, "US Feet"},
    {kTextProjNameUsed, "This projection name is already in use. Please select another one."},
    {kTextProjCannotBuild,
     "Cannot create a projection with the entered parameters. Please modify the projection's parameters."},
    {kTextUserFileNotSaved, "Missing or corrupted user projection file %s. Unable to save the changes."},
    {kTextProjNameEmpty, "The projection name is empty!"},
    {kTextColName, "Name"},
    {kTextColRefX, "Ref X"},
    {kTextColRefY, "Ref Y"},
    {kTextColLatitude, "Latitude"},
    {kTextColLongitude, "Longitude"},
    {kTextColLocalX, "Local X"},
    {kTextColLocalY, "Local Y"},
    {kTextColResX, "Res X"},
    {kTextColResY, "Res Y"},
    {kTextNewPoint, "New %d"},
    {kTextSameAsBasedOn, "Same As \"Based On\""},
    {kTextCannotComputeGrid, "Cannot compute a local mapping with the currently selected coordinates."},
    {kTextInvalidCoordinate,
     "The coordinate list contains at least one invalid coordinate.  Do you want to edit it now?"},
    {kTextCannotBuildConverter, "Cannot create a projection converter for the mapping that has been selected."},
    {kTextReferenceNotComputed,
     "At least one reference coordinate could not be computed in the selected mapping and will appear empty.  You "
     "may edit it or select another mapping."},
    {kTextPointNameEmpty, "The coordinate name cannot be empty."},
    {kTextPointNameExists, "The coordinate name already exists."},
    {kTextRecomputeGrid, "The coordinate list has been modified.  Do you want to recompute the local mapping?"},
    {kTextGridListFull,
     "The coordinate list has reached maximum capacity.  Erase some coordinates if you want to add other "
     "coordinates."},
    {kTextNoReferenceProjection,
     "You cannot create a local grid mapping because no projection can be used as a reference.  Create a coordinate "
     "system first and try again."},
    {kTextGridFileNotSaved,
     "The file \"%s\" that holds the coordinate list for the local grid mapping \"%s\" cannot be saved.  Continue "
     "without saving coordinate list?"},
    {kTextGridNeverComputed,
     "The local grid has never been computed.  Either compute it or set the parameters using the Advanced command."},
    {kTextUtmAutoNoZone,
     "A UTM Automatic Zone map projection has been selected and the zone cannot be properly determined.  You should "
     "select another mapping display."},
    {kTextEditUsedByLocalGrid,
     "The projection you are about to edit is used by at least one local grid projection.  Editing it will affect "
     "local grid projections.  Continue?"},
    {kTextGridFilesNotSaved,
     "%d local grid coordinate list files cannot be saved.  Continue without saving coordinates list?"},
    {kTextGridFileNotDeleted,
     "The file \"%s\" that holds the coordinate list for the local grid mapping \"%s\" is not used anymore but "
     "cannot be deleted.  You may delete it manually.  Continue anyway?"},
    {kTextGridFilesNotDeleted,
     "%d local grid coordinate list files are not used anymore but cannot be deleted.  Continue anyway"},
    {kTextGridCellNotNumber, "\"%s\" is not a number.  Type a number, or leave the cell empty."},
    {kTextUtmZoneUnreadable,
     "\"%s\" is not a UTM zone.  Type the zone the easting and northing are in: a number from 1 to 60 followed by "
     "N or S (for example 31N)."},
};
// A new entry goes where its number belongs, not at the end: one numbered 9015 fits between
// kTextDatumWillMove (9014) and kTextDeletingWillDelete (9021). Gaps are fine, but an entry out of
// order stops the build here.
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

// The span refers to the table itself, which has static storage, so a caller may keep it for as
// long as the program runs.
std::span<const os::StringEntry> ProjectionStringEntries() { return kEntries; }

// Gives the text with its markers still in it; a text holding %s or %d needs the other form before
// it is shown.
std::string sProjText(uint32_t id) { return sModuleText(kEntries, id); }

// Works on its own copy from left to right, one argument for each marker found. This is plain
// replacement and not printf: only the exact pairs %s and %d count, and something like %5d would
// stay as written.
std::string sProjText(uint32_t id, std::initializer_list<std::string> args) {
    std::string text = sProjText(id);
    auto next = args.begin();
    // Running out of arguments also ends the loop and leaves later markers visible:
    // kTextDatumWillMove given one argument keeps its final %s. An empty list returns the text
    // unchanged.
    for (std::size_t at = 0; next != args.end();) {
        const std::size_t s = text.find("%s", at), d = text.find("%d", at);
        // A failed find yields npos, the largest value of the type, so the minimum is the nearer
        // marker whenever at least one kind is left, and npos only when both are gone.
        const std::size_t p = std::min(s, d);
        // Arguments beyond the last marker are dropped without notice.
        if (p == std::string::npos) break;
        text.replace(p, 2, *next);
        // The search resumes after the inserted text, so a marker inside an argument is not taken
        // for one of the table's. In "Data file %s not found." the marker is at 10; with the seven
        // characters "a%s.dat" put in, the search goes on from 17 and the file name stays whole.
        at = p + next->size();
        ++next;
    }
    return text;
}
