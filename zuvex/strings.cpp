/*
 * Holds the user-visible texts in one table and looks them up by numeric id. Callers pass an id to
 * Text, or a pair of ids to BrandText when the wording depends on the receiver brand; both return
 * a fresh string, to which callers may append values. The lookup itself belongs to the resource
 * module built over the table.
 */
#include "zuvex/strings.h"

namespace zuvex {

namespace {

// The ids rise without repeats but with gaps, such as 1004 and 2005. Some texts are beginnings
// that the caller completes: 1008 ends in a space, so ApplyNew can add the mask and a full stop,
// giving "Elevation mask set to 5." after the indent. Removing that space would run the words and
// the number together. Texts used for both brands, such as 1007 and 1011, name no receiver.
constexpr os::StringEntry kStrings[] = {
    {1000, "Not connected to Pellion receiver."},
    {1001, "Searching for Pellion on PC serial port COM"},
    {1002, "Unable to connect to Pellion receiver."},
    {1003, "Check PC port settings and verify connection to receiver."},
    {1005, "Connected successfully to Pellion receiver."},
    {1006, "Pellion configuration update completed successfully."},
    {1007, "Error!  Unable to complete configuration update."},
    {1008, "     - Elevation mask set to "},
    {1009, "     - Observation data rate set to "},
    {1010, "     - Alarm volume set to "},
    {1011, "Error!  Unable to access configuration settings."},
    {1012, "Configuration downloaded successfully --- see values above."},
    {1013, "Retrieving Pellion configuration data..."},
    {1014, "Updating Pellion configuration data..."},
    {1015, "Establishing IrDA connection to Pellion receiver "},
    {1016, "Error!  Unable to complete Pellion reset command."},
    {1017, "Resetting Pellion receiver to default factory configuration..."},
    {1018, "Pellion configuration reset was performed successfully."},
    {1019, "Not connected to Tavarin 31Q receiver."},
    {1020, "Searching for Tavarin 31Q on PC serial port COM"},
    {1021, "Connected successfully to Tavarin 31Q receiver."},
    {1022, "Unable to connect to Tavarin 31Q receiver."},
    {1023, "Tavarin 31Q configuration update completed successfully."},
    {1024, "Tavarin 31Q configuration reset was performed successfully."},
    {1025, "Error!  Unable to complete Tavarin 31Q reset command."},
    {1026, "Retrieving Tavarin 31Q configuration data..."},
    {1027, "Updating Tavarin 31Q configuration data..."},
    {1028, "Resetting Tavarin 31Q receiver to default factory configuration..."},
    {1029, "Establishing IrDA connection to Tavarin 31Q receiver "},
    {2000, "Error!  Generic COM port failure."},
    {2001, "Error!  Insufficient memory for communications."},
    {2002, "Error!  The selected COM port is already in use."},
    {2003, "Error!  Unsupported baud rate."},
    {2004, "Error!  The selected COM port was not found."},
    {2006, "Error!  Unrecognized COM port activity or type."},
    {2007, "Error!  Unable to load serial port driver."},
    {3002, "Low"},
    {3003, "High"},
    {3004, "Off"},
    {4000, "No available communication ports were found."},
    {4001, "An invalid port setting has been selected."},
    {4002, "No devices found."},
    {5000, "The observation data rate provided is not valid."},
    {10000, "Connect to Pellion and detect current configuration settings"},
    {10001, "Connect to Pellion and update configuration settings"},
    {10002, "Connect to Pellion and reset configuration to factory defaults"},
    {10003, "Connect to Tavarin 31Q and detect current configuration settings"},
    {10004, "Connect to Tavarin 31Q and update configuration settings"},
    {10005, "Connect to Tavarin 31Q and reset configuration to factory defaults"},
    {10010, "Settings"},
    {10011, "Alarms"},
    {10012, "PC Settings"},
    {10020, "Remaining port settings are configured automatically when connecting to Pellion receivers."},
    {10021, "Observation Data Rate"},
    {10022, "Elevation Mask"},
    {10023, "Port"},
    {10024, "Remaining port settings are configured automatically when connecting to Tavarin 31Q receivers."},
    {10030, "Apply New"},
    {10031, "Reset All"},
    {10032, "Detect Current"},
    {10033, "Comm Setup"},
    {10034, "Close"},
    {10035, "Help"},
    {10036, "Cancel"},
    {10037, "OK"},
    {10050, "Off"},
    {10051, "Low Volume"},
    {10052, "High Volume"},
    {10060, "Pellion Receiver Configuration"},
    {10061, "Tavarin 31Q Configuration"},
    {10062, "Communication Settings"},
};

}  // namespace

// Refers to the table above, so a text added there can be found without any change here.
const os::ResourceModule kZuvexModule{"zuvex32", kStrings};

std::string Text(uint32_t id)
{
    // An id that is not in the table gives a null pointer, from which a std::string must not be
    // built; callers get an empty text instead.
    const char* text = kZuvexModule.FindString(id);
    return text ? text : "";
}

// Both ids are passed because the distance between the two wordings is not constant: 1013 pairs
// with 1026, but 1006 with 1023 and 1018 with 1024. Any brand other than 1 takes the first id, in
// line with ReadBrand, which turns other stored values into 0.
std::string BrandText(int brand, uint32_t brand0, uint32_t brand1) { return Text(brand == 1 ? brand1 : brand0); }

}  // namespace zuvex
