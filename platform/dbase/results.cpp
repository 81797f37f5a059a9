/*
 * Turns an engine result code into a sentence to show the user. Memo codes without a sentence of
 * their own share a general one, the switch handles the named codes, and whatever remains is shown
 * by its number. It holds no state and looks only at the code, so file or record names must come
 * from the caller.
 */
#include "platform/dbase/results.h"

namespace dbase {

std::string ErrorText(int code) {
    // Must stand before the switch: -1130 lies between -1199 and -1101 but has no case, and would
    // otherwise read "Database error -1130." The three codes left out here have their own
    // sentences below.
    if (IsMemoError(code) && code != kErrMemoBlockSize && code != kErrMemoHeader && code != kErrMemoBlock)
        return "The memo file is damaged.";
    switch (code) {
    case kSuccess: return "No error.";
    case kErrCreate: return "The file could not be created.";
    case kErrOpen: return "The file could not be opened.";
    case kErrRead: return "The file could not be read.";
    case kErrWrite: return "The file could not be written. Is the disk full?";
    case kErrClose: return "The file could not be closed.";
    case kErrRemove: return "The file could not be removed.";
    case kErrLock: return "The file is locked by another program.";
    case kErrData: return "The file is not a dBASE table or is damaged.";
    case kErrField: return "The table has no field of that name.";
    case kErrFieldType: return "The field has the wrong type for this operation.";
    case kErrEntry: return "There is no such record in the table.";
    case kErrChanged:
        return "Another program changed this record after it was read here, so the change was not saved. Read the "
               "record again and repeat the change.";
    case kErrReplaced:
        return "Another program replaced the table after it was opened here, so the change was not saved. Close the "
               "table, open it again and repeat the change.";
    case kErrReadOnlyKind:
        return "This kind of table (Visual FoxPro or dBASE IV) is read but not written here. To change it, save it "
               "as a dBASE III or FoxPro 2 table in the program that made it.";
    case kErrIndex: return "The index file is missing, damaged or does not match the table.";
    case kErrTagName: return "The index has no tag of that name.";
    case kErrExpression: return "The index key expression is not supported.";
    case kErrParameter: return "An operation was called with an invalid argument.";
    case kErrMemory: return "Out of memory.";
    case kErrTransFile: return "The transaction log is not open.";
    // kErrMemoFirst has this same value, -1199, so it cannot be a second case label.
    case kErrMemoBlockSize: return "The memo file has an invalid block size.";
    case kErrMemoHeader: return "The memo file header is damaged.";
    case kErrMemoBlock: return "A memo entry lies outside the memo file or is damaged.";
    case kErrTransState: return "A transaction cannot be started or ended now.";
    case kErrTransLog: return "The transaction log is damaged; the changes cannot be undone.";
    case kErrTransAppend: return "The transaction log could not be written.";
    case kErrTransBusy: return "The table cannot be packed or compressed while a transaction is open.";
    // Positive statuses other than success land here too: kUnique would read "Database error 20."
    // Callers should therefore pass only errors. A new code without a case still shows its number.
    default: return "Database error " + std::to_string(code) + ".";
    }
}

}  // namespace dbase
