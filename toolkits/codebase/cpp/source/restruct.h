#pragma once
// Gives an open table a new structure, keeping its records: a new table is
// built in the scratch folder (os::ScratchFolder), every record is copied field by field by
// name (memos by content), and the new files replace the old ones as one
// (os::SaveFileGroupAtomically, journal TableSaveJournal), the scratch table
// removed. A table held in memory is rebuilt in memory the same way.

#include <vector>

#include "platform/dbase/dbase.h"

// 0 done and reopened; 2 the new table could not be created; 3 a record
// could not be copied (the new table is removed); 4 the table could not be
// reopened, or the new files could not be put in place; 5 done, but an old
// file the new table has no match for could not be removed. On 2, 3 and a
// failed replacement the old table is untouched and open; when the new table
// does not open, the old files are put back and reopened when possible.
int RestructureTable(Data4& table, Code4& code, const std::vector<Field4info>& fields,
                     const std::vector<Tag4info>* tags);
