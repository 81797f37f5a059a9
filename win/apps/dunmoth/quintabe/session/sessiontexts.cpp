#include "win/apps/dunmoth/quintabe/session/sessiontexts.h"

#include <algorithm>
#include <iterator>

namespace {

struct Entry {
    int id;
    const char* text;
};

// Sorted by number.
constexpr Entry kTexts[] = {
    {220, "Orbelle"},
    {1499, "This will reset the receiver to the factory defaults.\nAll almanac, model and user "
           "configurations will be lost\n\nContinue?"},
    {1501, " was not found on your computer."},
    {1502, "An unknown communication error has occured."},
    {1503, "Unsupported/unrecongised com port type."},
    {1504, "Failed to get directory information from receiver."},
    {1505, "Reseting card to original state."},
    {1506, "Getting directory information..."},
    {1507, "Getting directory information...done."},
    {1528, "The selected schedule file is in Corvale Q format\nTransfer aborted"},
    {1529, "The selected schedule file is in Corvale format\nTransfer aborted"},
    {1532, "Standby - setting up schedule"},
    {1533, "Standby - receiving schedule"},
    {1534, "Verify COM setup parameters."},
    {1540, "The selected schedule file is in Tavarin 62 format\nTransfer aborted"},
    {1542, "The selected schedule file is in Tavarin 61Q format\nTransfer aborted"},
    {1544, "Changing baud rate to "},
    {1545, "Found GNSS Card on "},
    {1546, "Searching stopped."},
    {1547, "Searching for GNSS card on "},
    {1556, "Connected to "},
    {1558, "Disconnected."},
    {1559, "Cannot update this configuration because\nit is included in the current schedule."},
    {1566, "Could not delete the file '%s'."},
    {1567, "Could not remove schedule from Receiver."},
    {1569, "Could not download schedule from the Receiver."},
    {1570, "Are you sure you want to delete '%s'?"},
    {1571, "This will delete all schedules and data files on the Receiver.  Are you sure?"},
    {1572, "Could not download the configuration '%s' from the Receiver."},
    {1575, "&Connect"},
    {1576, "&Disconnect"},
    {1577, "Query for configurations failed"},
    {1578, "Failed to get directory information"},
    {1581, "Saved schedule as: "},
    {1586, "Schedule file is corrupt. Could not continue."},
    {1587, "Unable to set configuration on Receiver."},
    {1588, "Sent configuration information."},
    {1589, "Couldn't update the Receiver schedule."},
    {1590, "Sent schedule to Receiver."},
    {1591, "Schedule file is empty."},
    {1592, "A file used in the schedule already exists on the Data Card.\nThe schedule has not been "
           "saved properly."},
    {1593, "No GNSS card found on "},
    {1594, " is in use by another program."},
    {1595, "Insufficient memory to open "},
    {1596, "Invalid parity value."},
    {1597, "Invalid word length specified for communication."},
    {1598, "Invalid stop bits."},
    {1599, "Unsupported baud rate."},
    {1601, "This configuration is being used in the current schedule.\nIt can not be deleted."},
    {1602, "Configuration Delete Error"},
    {1605, "The configuration %s already exists.\n Do you want to overwrite the existing "
           "configuration?"},
    {1607, "Receiving configuration %s..."},
    {1608, "Finished receiving configuration %s"},
    {1609, "Transmiting configuration %s..."},
    {1610, "Finished transmiting configuration %s"},
    {1611, "Transmition of %s failed!"},
    {1612, "Receiving a schedule from the receiver"},
    {1613, "Schedule receive cancelled by the user"},
    {1614, "Configuration Already Exists"},
    {1619, "Query for schedule failed"},
    {1693, "Please wait ..."},
    {1700, "No receiver answered on %s (%s) at any speed.  Check that the receiver is switched on and its "
           "cable is in this port, or choose another port in the communication settings."},
    {1782, "The selected schedule file is in ZID4-AR format\nTransfer aborted"},
    {1784, "The selected schedule file is in ZEZ3-AV format\nTransfer aborted"},
    {1786, "The selected schedule file is in HalvorJ format\nTransfer aborted"},
    {9001, "A receiver takes at most 10 configurations in one transfer.\nNothing was sent; "
           "make the sessions share configurations and try again."},
    {9002, "The receiver holds more than 35 sessions; only the first 35 were received."},
    {9003, "The receiver's schedule has been cleared; it now holds %d of %d configurations and "
           "%d of %d schedule entries."},
};

}  // namespace

std::string SessionText(int id) {
    auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), id,
                               [](const Entry& e, int n) { return e.id < n; });
    if (it == std::end(kTexts) || it->id != id)
        return "(#R" + std::to_string(id) + ") Internal Software Error.";
    return it->text;
}

std::string SessionText(int id, const std::string& arg) {
    std::string text = SessionText(id);
    auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, arg);
    return text;
}
