#pragma once
// What goes with a deleted datum or definition: definitions on a deleted
// datum are deleted with it (after the user confirms) while the definition
// being edited moves to a built-in datum; local grids go with the definition
// they are based on, and their point files are dropped at the next save.

#include <cstdint>
#include <vector>

#include "win/project/rules/prjtexts.h"

class VDatumManager;
class VProjectionDefManager;
class VLocalGridProjMgr;

// True when the datum was deleted. `deletedGrids` (optional) receives the ids
// of the local grids deleted with it; `replacement` (optional) the datum the
// current definition moved to, 0 for none.
bool boDeleteDatumCascade(VProjMessenger& messenger, VDatumManager& datums, VProjectionDefManager& definitions,
                          std::vector<int32_t>* deletedGrids, int16_t datumId, int16_t currentDefinitionId,
                          int16_t requiredEllipsoid, bool restricted, int16_t* replacement);
bool boDeleteDefinitionCascade(VProjMessenger& messenger, VProjectionDefManager& definitions,
                               VLocalGridProjMgr& grids, int16_t definitionId);
// True unless the datum carries a local grid's base and the user says No.
bool boConfirmDatumEdit(VProjMessenger& messenger, const VProjectionDefManager& definitions, int16_t datumId);
bool boIsDatumUsedByLocalGridBase(const VProjectionDefManager& definitions, int16_t datumId);
bool boIsLocalGridBase(const VProjectionDefManager& definitions, int16_t definitionId);
