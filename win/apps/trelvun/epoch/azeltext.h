#pragma once
// The whole text of the Az./El. table (header, rise/set table,
// azimuth/elevation table) for the computed epochs of a project, and its
// form folded to a page width, as it is saved and printed.

#include "win/apps/trelvun/epoch/azelhead.h"

class VEpochDocument;
class VEpochProjectAbstract;

struct VAzElText {
    VTextLines lines;
    // Where the two tables are, so they can be folded.
    size_t riseSetFirst = 0, riseSetCount = 0;
    size_t azElFirst = 0, azElCount = 0;
};

// The header's data for the document's epochs: the project's parameters and
// almanac name, and the site the epochs were computed for.
VAzElHeaderData vAzElHeaderData(const VEpochProjectAbstract& project, const VEpochDocument& document,
                                 const std::string& projectPath);

// Computes the document's epochs when they are not up to date; false when
// they cannot be computed (the user has been told) or the project holds no
// almanac.
bool bBuildAzElText(const VEpochProjectAbstract& project, VEpochDocument& document, const std::string& projectPath,
                    const VProjectionConversionHelper& projection, bool showObstructions, VAzElText& text);

// Folds both tables to a text `columns` characters wide (78 for saving and printing).
void vFoldAzElText(VAzElText& text, int columns);
