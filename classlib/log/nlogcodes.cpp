/*
 * Turns the names and numeric ids found in receiver messages into log codes, and keeps a
 * descriptive row per code. The row functions look first in a map of changed rows, under a lock,
 * and then in a table fixed at compile time. The classifiers search hashed name maps or sorted id
 * arrays, which are not modified once built, so they take no lock and a changed row cannot alter
 * their answers. An input they do not know gives an unknown code, which differs by message family,
 * rather than an error.
 */
#include "classlib/log/nlogcodes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// Source of the compile-time table and of many names the text classifiers match, so editing a name
// here can also change which incoming lines are recognised. A row is placed by its code, not by
// its position; with a code listed twice the later row would win, and a code outside 0..793 would
// not compile, because the table is a constant expression. Numbers may be missing: 17 has no row
// and reads as not set. Row 0 is a real row, UNKNOWN, distinct from an unset one.
constexpr nLogTableEntry kSetRows[] = {
    {0, "UNKNOWN", "This identifier is for unknown logs"},
    {2, "ACPA", "Description not available"},
    {3, "AGCA", "Description not available"},
    {4, "ALMA", "Description not available"},
    {5, "ATTA", "Description not available"},
    {6, "BATA", "Description not available"},
    {7, "BSLA", "Description not available"},
    {8, "CALA", "Description not available"},
    {9, "CDSA", "Description not available"},
    {10, "CESA", "Description not available"},
    {11, "CLKA", "Description not available"},
    {12, "CLMA", "Description not available"},
    {13, "COM1A", "Description not available"},
    {14, "COM2A", "Description not available"},
    {15, "CONSOLEA", "Description not available"},
    {16, "CORA", "Description not available"},
    {18, "CTSA", "Description not available"},
    {19, "DCSA", "Description not available"},
    {20, "DIRA", "Description not available"},
    {21, "DOPA", "Description not available"},
    {23, "ETSA", "Description not available"},
    {25, "FRMA", "Description not available"},
    {26, "FRWA", "Description not available"},
    {27, "GALA", "Description not available"},
    {28, "GCLA", "Description not available"},
    {29, "GEPA", "Description not available"},
    {30, "GROUPA", "Description not available"},
    {31, "GRPA", "Description not available"},
    {32, "HDRA", "Description not available"},
    {33, "IONA", "Description not available"},
    {34, "ISMRA", "Description not available"},
    {35, "KPHA", "Description not available"},
    {36, "LPSTATUSA", "Description not available"},
    {37, "META", "Description not available"},
    {38, "MKPA", "Description not available"},
    {39, "MKTA", "Description not available"},
    {41, "MPMA", "Description not available"},
    {42, "MSGA", "Description not available"},
    {43, "NAVA", "Description not available"},
    {44, "OPTA", "Description not available"},
    {45, "P20A", "Description not available"},
    {46, "PAVA", "Description not available"},
    {47, "PDCA", "Description not available"},
    {48, "PDCDBG1A", "Description not available"},
    {49, "PDCVERA", "Description not available"},
    {50, "PNTA", "Description not available"},
    {51, "QUARRA", "Description not available"},
    {52, "QUARRMA", "Description not available"},
    {53, "POSA", "Description not available"},
    {54, "PROJECTA", "Description not available"},
    {55, "PRTKA", "Description not available"},
    {56, "PSNA", "Description not available"},
    {57, "PXYA", "Description not available"},
    {58, "PVAA", "Description not available"},
    {59, "RALA", "Description not available"},
    {60, "RASA", "Description not available"},
    {61, "RBTA", "Description not available"},
    {62, "RCCA", "Description not available"},
    {63, "RCSA", "Description not available"},
    {64, "REPA", "Description not available"},
    {65, "RGEA", "Description not available"},
    {66, "RNGA", "Description not available"},
    {67, "RPSA", "Description not available"},
    {68, "RT20A", "Description not available"},
    {69, "RTCA", "Description not available"},
    {70, "RTCMA", "Description not available"},
    {71, "RTCM16T", "Description not available"},
    {72, "RTKA", "Description not available"},
    {73, "RTKOA", "Description not available"},
    {74, "RVSA", "Description not available"},
    {75, "SATA", "Description not available"},
    {76, "SBLA", "Description not available"},
    {77, "SBTA", "Description not available"},
    {78, "SCHA", "Description not available"},
    {79, "SFDA", "Description not available"},
    {80, "SITELOGA", "Description not available"},
    {81, "SNOA", "Description not available"},
    {82, "SPHA", "Description not available"},
    {83, "STATUSA", "Description not available"},
    {84, "SVDA", "Description not available"},
    {85, "TM1A", "Description not available"},
    {86, "UTCA", "Description not available"},
    {87, "VERA", "Description not available"},
    {89, "VLHA", "Description not available"},
    {90, "WALA", "Description not available"},
    {91, "WEPA", "Description not available"},
    {92, "WUTCA", "Description not available"},
    {93, "WBRA", "Description not available"},
    {94, "WRCA", "Description not available"},
    {96, "ACPB", "Description not available"},
    {97, "AGCB", "Description not available"},
    {98, "ALMB", "Description not available"},
    {99, "ATTB", "Description not available"},
    {100, "BATB", "Description not available"},
    {101, "BSLB", "Description not available"},
    {102, "CALB", "Description not available"},
    {103, "CDSB", "Description not available"},
    {104, "CESB", "Description not available"},
    {105, "CLKB", "Description not available"},
    {106, "CLMB", "Description not available"},
    {107, "COM1B", "Description not available"},
    {108, "COM2B", "Description not available"},
    {109, "CONSOLEB", "Description not available"},
    {110, "CORB", "Description not available"},
    {112, "CTSB", "Description not available"},
    {113, "DCSB", "Description not available"},
    {114, "DIRB", "Description not available"},
    {115, "DLLB", "Description not available"},
    {116, "DOPB", "Description not available"},
    {118, "ETSB", "Description not available"},
    {120, "FRMB", "Description not available"},
    {121, "FRWB", "Description not available"},
    {122, "GALB", "Description not available"},
    {123, "GCLB", "Description not available"},
    {124, "GEPB", "Description not available"},
    {125, "GROUPB", "Description not available"},
    {126, "GRPB", "Description not available"},
    {127, "HDRB", "Description not available"},
    {128, "IONB", "Description not available"},
    {129, "ISMRB", "Description not available"},
    {130, "KPHB", "Description not available"},
    {131, "LPSTATUSB", "Description not available"},
    {132, "METB", "Description not available"},
    {133, "MKPB", "Description not available"},
    {134, "MKTB", "Description not available"},
    {136, "MPMB", "Description not available"},
    {137, "MSGB", "Description not available"},
    {138, "NAVB", "Description not available"},
    {139, "OPTB", "Description not available"},
    {140, "P20B", "Description not available"},
    {141, "PAVB", "Description not available"},
    {142, "PDCB", "Description not available"},
    {143, "PDCDBG1B", "Description not available"},
    {144, "PDCVERB", "Description not available"},
    {145, "QUARRB", "Description not available"},
    {146, "QUARRMB", "Description not available"},
    {147, "POSB", "Description not available"},
    {148, "PROJECTB", "Description not available"},
    {149, "PRTKB", "Description not available"},
    {150, "PSNB", "Description not available"},
    {151, "PVAB", "Description not available"},
    {152, "PXYB", "Description not available"},
    {153, "RALB", "Description not available"},
    {154, "RASB", "Description not available"},
    {155, "RBTB", "Description not available"},
    {156, "RCSB", "Description not available"},
    {157, "REPB", "Description not available"},
    {158, "RGEB", "Description not available"},
    {159, "RGEC", "Description not available"},
    {160, "RGED", "Description not available"},
    {161, "RPSB", "Description not available"},
    {162, "RT20B", "Description not available"},
    {163, "RTCAB", "Description not available"},
    {164, "RTCMB", "Description not available"},
    {165, "RTKB", "Description not available"},
    {166, "RTKOB", "Description not available"},
    {167, "RVSB", "Description not available"},
    {168, "SATB", "Description not available"},
    {169, "SBLB", "Description not available"},
    {170, "SBTB", "Description not available"},
    {171, "SCHB", "Description not available"},
    {172, "SFDB", "Description not available"},
    {173, "SITELOGB", "Description not available"},
    {174, "SNOB", "Description not available"},
    {175, "SPHB", "Description not available"},
    {176, "STATUSB", "Description not available"},
    {177, "SVDB", "Description not available"},
    {178, "TM1B", "Description not available"},
    {179, "UTCB", "Description not available"},
    {180, "VERB", "Description not available"},
    {182, "VLHB", "Description not available"},
    {183, "WALB", "Description not available"},
    {184, "WEPB", "Description not available"},
    {185, "WUTCB", "Description not available"},
    {186, "WBRB", "Description not available"},
    {187, "WRCB", "Description not available"},
    {189, "KVOBSL1L2", "Description not available"},
    {190, "KVOBSL1", "Description not available"},
    {191, "KVOBSPONDREL", "Description not available"},
    {192, "TAGB", "Description not available"},
    {193, "DICB", "Description not available"},
    {194, "GPALM", "Description not available"},
    {198, "GPGGA", "Description not available"},
    {199, "GPGLL", "Description not available"},
    {200, "GPGNS", "Description not available"},
    {201, "GPGRS", "Description not available"},
    {202, "GPGSA", "Description not available"},
    {203, "GPGST", "Description not available"},
    {204, "GPGSV", "Description not available"},
    {207, "GPRMB", "Description not available"},
    {208, "GPRMC", "Description not available"},
    {209, "GPVTG", "Description not available"},
    {210, "GPZDA", "Description not available"},
    {211, "GPZTG", "Description not available"},
    {212, "GLALM", "Description not available"},
    {215, "GLGGA", "Description not available"},
    {216, "GLGLL", "Description not available"},
    {217, "GLGNS", "Description not available"},
    {218, "GLGRS", "Description not available"},
    {219, "GLGSA", "Description not available"},
    {220, "GLGST", "Description not available"},
    {221, "GLGSV", "Description not available"},
    {223, "GLRMB", "Description not available"},
    {224, "GLRMC", "Description not available"},
    {225, "GLVTG", "Description not available"},
    {226, "GLZDA", "Description not available"},
    {227, "GLZTG", "Description not available"},
    {228, "GNALM", "Description not available"},
    {231, "GNGGA", "Description not available"},
    {232, "GNGLL", "Description not available"},
    {233, "GNGNS", "Description not available"},
    {234, "GNGRS", "Description not available"},
    {235, "GNGSA", "Description not available"},
    {236, "GNGST", "Description not available"},
    {237, "GNGSV", "Description not available"},
    {238, "GNRMB", "Description not available"},
    {239, "GNRMC", "Description not available"},
    {240, "GNVTG", "Description not available"},
    {241, "GNZDA", "Description not available"},
    {242, "GNZTG", "Description not available"},
    {250, "PTNL_GGK", "Description not available"},
    {251, "XOBS", "Description not available"},
    {252, "XOHD", "Description not available"},
    {253, "XNHD", "Description not available"},
    {254, "XNAV", "Description not available"},
    {255, "ZMESB", "Description not available"},
    {256, "ZPOSB", "Description not available"},
    {257, "ZEPHB", "Description not available"},
    {258, "ZSTNB", "Description not available"},
    {259, "ZCFGB", "Description not available"},
    {260, "ZTAGB", "Description not available"},
    {261, "TESTBED_TIMEA", "Description not available"},
    {262, "TESTBED_TESTIDA", "Description not available"},
    {263, "TESTBED_REPORTA", "Description not available"},
    {264, "TESTBED_MIRRORA", "Description not available"},
    {265, "TESTBED_TIMEB", "Description not available"},
    {266, "TESTBED_TESTIDB", "Description not available"},
    {267, "TESTBED_REPORTB", "Description not available"},
    {268, "TESTBED_MIRRORB", "Description not available"},
    {269, "CLOCKMODELA", "Description not available"},
    {270, "CLOCKMODELB", "Description not available"},
    {277, "VERSIONA", "Description not available"},
    {278, "VERSIONB", "Description not available"},
    {279, "AVEPOSA", "Description not available"},
    {280, "AVEPOSB", "Description not available"},
    {283, "BESTPOSA", "Description not available"},
    {284, "BESTPOSB", "Description not available"},
    {292, "BESTVELA", "Description not available"},
    {293, "BESTVELB", "Description not available"},
    {312, "FIXA", "Description not available"},
    {313, "FIXB", "Description not available"},
    {314, "GPSEPHEMA", "Decoded GPS ephemeris"},
    {315, "GPSEPHEMB", "Decoded GPS ephemeris"},
    {328, "MARKPOSA", "Description not available"},
    {329, "MARKPOSB", "Description not available"},
    {336, "MATCHEDPOSA", "Description not available"},
    {337, "MATCHEDPOSB", "Description not available"},
    {340, "NAVIGATEA", "Description not available"},
    {341, "NAVIGATEB", "Description not available"},
    {354, "PASSCOM1A", "Description not available"},
    {355, "PASSCOM1B", "Description not available"},
    {356, "PASSCOM2A", "Description not available"},
    {357, "PASSCOM2B", "Description not available"},
    {358, "PASSCOM3A", "Description not available"},
    {359, "PASSCOM3B", "Description not available"},
    {378, "PSRPOSA", "Description not available"},
    {379, "PSRPOSB", "Description not available"},
    {380, "PSRVELA", "Description not available"},
    {381, "PSRVELB", "Description not available"},
    {384, "PROPAGATEDCLOCKMODELA", "Description not available"},
    {385, "PROPAGATEDCLOCKMODELB", "Description not available"},
    {386, "RANGEA", "Description not available"},
    {387, "RANGEB", "Description not available"},
    {390, "RANGECMPA", "Description not available"},
    {391, "RANGECMPB", "Description not available"},
    {396, "RAWEPHEMA", "Description not available"},
    {397, "RAWEPHEMB", "Description not available"},
    {398, "RAWGPSSUBFRAMEA", "Description not available"},
    {399, "RAWGPSSUBFRAMEB", "Description not available"},
    {408, "REFSTATIONA", "Description not available"},
    {409, "REFSTATIONB", "Description not available"},
    {412, "RTKDATAA", "Description not available"},
    {413, "RTKDATAB", "Description not available"},
    {418, "RTKPOSA", "Description not available"},
    {419, "RTKPOSB", "Description not available"},
    {428, "RXCONFIGA", "Description not available"},
    {429, "RXCONFIGB", "Description not available"},
    {430, "RXSTATUSA", "Description not available"},
    {431, "RXSTATUSB", "Description not available"},
    {434, "RXSTATUSEVENTA", "Description not available"},
    {435, "RXSTATUSEVENTB", "Description not available"},
    {438, "SATSTATA", "Description not available"},
    {439, "SATSTATB", "Description not available"},
    {440, "SATVISA", "Description not available"},
    {441, "SATVISB", "Description not available"},
    {458, "TIMEA", "Description not available"},
    {459, "TIMEB", "Description not available"},
    {462, "TRACKSTATA", "Description not available"},
    {463, "TRACKSTATB", "Description not available"},
    {464, "ALMANACA", "Description not available"},
    {465, "ALMANACB", "Description not available"},
    {468, "IONUTCA", "Description not available"},
    {469, "IONUTCB", "Description not available"},
    {470, "CHANDEBUGA", "Description not available"},
    {471, "CHANDEBUGB", "Description not available"},
    {472, "ENVIRONMENTA", "Description not available"},
    {473, "ENVIRONMENTB", "Description not available"},
    {526, "GLOALMANACA", "Description not available"},
    {527, "GLOALMANACB", "Description not available"},
    {528, "GLOCLOCKA", "Description not available"},
    {529, "GLOCLOCKB", "Description not available"},
    {530, "GLOEPHEMERISA", "Description not available"},
    {531, "GLOEPHEMERISB", "Description not available"},
    {532, "GLORAWALMA", "Description not available"},
    {533, "GLORAWALMB", "Description not available"},
    {534, "GLORAWEPHEMA", "Description not available"},
    {535, "GLORAWEPHEMB", "Description not available"},
    {536, "GLORAWFRAMEA", "Description not available"},
    {537, "GLORAWFRAMEB", "Description not available"},
    {538, "GLORAWSTRINGA", "Description not available"},
    {539, "GLORAWSTRINGB", "Description not available"},
    {638, "UNKNOWNOEM4A", "Unknown OEM4 log"},
    {639, "UNKNOWNOEM4B", "Unknown OEM4 log"},
    {640, "QUARROBS", "Description not available"},
    {641, "QUARREPH", "Description not available"},
    {654, "TRIMBLETYPE17C", "Description not available"},
    {655, "TRIMBLETYPE17E", "Description not available"},
    {656, "TRIMBLETYPE17POS", "Description not available"},
    {657, "TRIMBLEPOS", "Description not available"},
    {658, "TRIMBLEEPH", "Description not available"},
    {659, "TRIMBLETYPEUNKNOWN", "Description not available"},
    {660, "PASHR_POS", "Description not available"},
    {661, "AUDIODEFA", "Description not available"},
    {662, "AUDIODEFB", "Description not available"},
    {663, "AUXDEFA", "Description not available"},
    {664, "AUXDEFB", "Description not available"},
    {665, "BATSTATUSA", "Description not available"},
    {666, "BATSTATUSB", "Description not available"},
    {667, "CTRLSUMA", "Description not available"},
    {668, "CTRLSUMB", "Description not available"},
    {669, "CURRENTSETA", "Description not available"},
    {670, "CURRENTSETB", "Description not available"},
    {671, "DIRENTA", "Description not available"},
    {672, "DIRENTB", "Description not available"},
    {673, "FILECHANNELA", "Description not available"},
    {674, "FILECHANNELB", "Description not available"},
    {675, "FILEDUMPA", "Description not available"},
    {676, "FILEDUMPB", "Description not available"},
    {677, "FILEHDRA", "Description not available"},
    {678, "FILEHDRB", "Description not available"},
    {679, "GROUPDEFA", "Description not available"},
    {680, "GROUPDEFB", "Description not available"},
    {681, "HWLEVELSA", "Description not available"},
    {682, "HWLEVELSB", "Description not available"},
    {683, "METDEFA", "Description not available"},
    {684, "METDEFB", "Description not available"},
    {685, "PROJECTDEFA", "Description not available"},
    {686, "PROJECTDEFB", "Description not available"},
    {687, "SCHDEFA", "Description not available"},
    {688, "SCHDEFB", "Description not available"},
    {689, "SITEDEFA", "Description not available"},
    {690, "SITEDEFB", "Description not available"},
    {691, "SLEEPMODEA", "Description not available"},
    {692, "SLEEPMODEB", "Description not available"},
    {693, "WRITEA", "Description not available"},
    {694, "WRITEB", "Description not available"},
    {695, "WRITEHEXA", "Description not available"},
    {696, "WRITEHEXB", "Description not available"},
    {715, "ASSIGNALLA", "Description not available"},
    {716, "ASSIGNALLB", "Description not available"},
    {719, "AUXSTARTA", "Description not available"},
    {720, "AUXSTARTB", "Description not available"},
    {721, "GROUPFIXPOSA", "Description not available"},
    {722, "GROUPFIXPOSB", "Description not available"},
    {723, "GROUPLOGA", "Description not available"},
    {724, "GROUPLOGB", "Description not available"},
    {725, "FSU_TUNED", "Card Response - Signal Unblocked"},
    {726, "FSU_DETUNED", "Card Response - Signal Blocked"},
    {727, "TRANSPARENTMODE_ON", "TRANSPARENTMODE ON command"},
    {728, "TRANSPARENTMODE_OFF", "Description not available"},
    {729, "COM1_PROMPT", "Receiver COM1 prompt"},
    {730, "COM2_PROMPT", "Receiver COM2 prompt"},
    {731, "COM3_PROMPT", "Receiver COM3 prompt"},
    {738, "COM1_PROMPT_LF", "Receiver COM1 prompt line feed"},
    {739, "COM2_PROMPT_LF", "Receiver COM2 prompt line feed"},
    {740, "COM3_PROMPT_LF", "Receiver COM3 prompt line feed"},
    {741, "CONSOLE_PROMPT", "Receiver console prompt"},
    {742, "CRLF_PROMPT", "Receiver control line feed promt"},
    {743, "RECEIVER_NOTICE", "Description not available"},
    {744, "INVALID_COMMAND_NAME", "An invalid command was entered"},
    {780, "INVALID_NUMBER_OF_ARGUMENTS", "The command had an invalid number of arguments"},
    {781, "INVALID_DATA_LOGGER_TYPE", "An invalid log was requested"},
    {782, "INVALID_COMMAND_OPTION", "A command was used incorrectly"},
    {783, "INVALID_IN_DATA", "Some sort of \"Invalid\" message was received"},
    {784, "INVALID_CHANNEL_NUMBER", "The specified channel number was invalid"},
    {785, "INVALID_SATELLITE_NUMBER", "The specified satellite number was invalid"},
    {786, "INVALID_DOPPLER", "The specified doppler was invalid"},
    {787, "INVALID_DOPPLER_WINDOW", "The specified doppler window was invalid"},
    {788, "NVM_ERROR", "NVM Error - Unable To Save"},
    {789, "OK_ACK", "OK Acknowledge - Command entry okay"},
    {791, "ASCII_RESPONSE", "ASCII Response"},
};

// Shared by all codes without a row. Its code field is 0, so a slot c above 0 is set exactly when
// its row's code equals c; oem3AsciiNames relies on this to pass over the gaps. For code 0 that
// test cannot tell, since the UNKNOWN row carries 0 too, and there the name has to be compared.
constexpr nLogTableEntry kUnset = {0, "NOTSET", "NOTSET"};

// The rows by code, made by the compiler: a conversion that starts a process
// for a small file would otherwise spend a good part of its time filling them.
// The classifiers' name lists below are built from these constant rows, so a
// row set later changes no classifier.
constexpr auto kTable = [] {
    std::array<const nLogTableEntry*, N_LOG_CODE_COUNT> t{};
    // Has to run before the loop, whose work it would otherwise undo. After it no slot is null, so
    // nameOf and nGetLogTableEntry can dereference an entry without a check.
    t.fill(&kUnset);
    // The reference matters: the address kept is that of the row inside kSetRows, which lasts as
    // long as the program, whereas a copy would be gone after its turn of the loop. The ACPA row
    // ends up at index 2, while indices 1 and 17 keep pointing to kUnset.
    for (const auto& row : kSetRows)
        t[static_cast<size_t>(row.code)] = &row;
    return t;
}();

// The rows a program has changed from the documented table.
std::mutex gLogTableLock;
// Sparse overlay on kTable: it holds just the codes passed to nSetLogTableEntry since the last
// nFillLogTable. Every access has to hold gLogTableLock, because an insertion may rehash the map
// while another thread searches it. The rows keep the caller's text pointers, so erasing one frees
// no text.
std::unordered_map<int, nLogTableEntry> gChangedRows;

// Reads the compile-time row and ignores changed ones, which is why the name maps do not depend on
// the moment they are first built. The code must lie in 0..793, as no range check is made here. A
// code without a row gives "NOTSET", which a caller would then enter as if it were a name.
const char* nameOf(int code)
{
    return kTable[static_cast<size_t>(code)]->name;
}

// Value type of the name map for "$" lines. The class is stored with the code because one map
// serves several message families: GPGGA leads to 198 with N_MSG_NMEA, POSA to 53 with
// N_MSG_OEM3_ASCII.
struct CodeClass {
    int code;
    int cls;
};

using NameMap = std::unordered_map<std::string_view, CodeClass>;

// Builds, on the first call, the map that nOem3AsciiCode searches; later calls return the same
// object. The language runs the initialisation of a local static once even when threads meet here,
// and nothing writes to the map afterwards, so readers need no lock. The string_view keys point to
// string literals, which outlive the map, so no text is copied.
const NameMap& oem3AsciiNames()
{
    static const NameMap names = [] {
        // The loop takes codes 2 to 94 under their table names. Comparing the row's code with c
        // drops the gaps, here 17, 22, 24, 40 and 88; without that test "NOTSET" would become a
        // name that matches. Codes 13, 14 and 28 are left out because they are entered under other
        // spellings just below. Code 35 is not entered at all, so a line named KPHA comes back as
        // unknown.
        NameMap m;
        for (int c = 2; c <= 94; ++c)
            if (c != 13 && c != 14 && c != 28 && c != 35 &&
                kTable[static_cast<size_t>(c)]->code == c)
                m.emplace(nameOf(c), CodeClass{c, N_MSG_OEM3_ASCII});
        // These three codes are matched under keys that differ from their rows' names: COM1 gives
        // 13, while COM1A, the name in the table, is not found and gives 0. The loop above leaves
        // the codes out so that the table's spelling is not accepted as well.
        m.emplace("COM1", CodeClass{N_LOG_COM1A, N_MSG_OEM3_ASCII});
        m.emplace("COM2", CodeClass{N_LOG_COM2A, N_MSG_OEM3_ASCII});
        m.emplace("GLCA", CodeClass{N_LOG_GCLA, N_MSG_OEM3_ASCII});
        // Unlike the loop above, this list is not checked for gaps, so each number in it must have
        // a row in kSetRows. Codes 195 to 197 have none, for instance, and adding one of them
        // would make a line named NOTSET match.
        const int nmea[] = {194, 198, 199, 200, 201, 202, 203, 204, 207, 208, 209, 210, 211,
                            212, 215, 216, 217, 218, 219, 220, 221, 223, 224, 225, 226, 227,
                            228, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242};
        for (int c : nmea)
            m.emplace(nameOf(c), CodeClass{c, N_MSG_NMEA});
        // Key and table name agree here, but the class differs from that of the groups above, so
        // each code is entered with its own call. emplace keeps an entry that already exists, so a
        // name repeated further down would be ignored without notice.
        m.emplace("XOBS", CodeClass{251, N_MSG_XFAMILY});
        m.emplace("XOHD", CodeClass{252, N_MSG_XFAMILY});
        m.emplace("XNHD", CodeClass{253, N_MSG_XFAMILY});
        m.emplace("XNAV", CodeClass{254, N_MSG_XFAMILY});
        // The rows of codes 261 to 264 read TESTBED_TIMEA and so on, so nameOf cannot supply these
        // keys and they are spelled out. TSTATTIME gives 261 with N_MSG_TESTBED_ASCII;
        // TESTBED_TIMEA itself is not a key and gives 0.
        m.emplace("TSTATTIME", CodeClass{261, N_MSG_TESTBED_ASCII});
        m.emplace("TSTATTESTID", CodeClass{262, N_MSG_TESTBED_ASCII});
        m.emplace("TSTATREPORT", CodeClass{263, N_MSG_TESTBED_ASCII});
        m.emplace("TSTATMIRROR", CodeClass{264, N_MSG_TESTBED_ASCII});
        return m;
    }();
    return names;
}

// Counterpart of oem3AsciiNames for "#" log names, likewise built on first use and then only read.
// nOem4AsciiCode reports no class, so the value is the bare code.
const std::unordered_map<std::string_view, int>& oem4AsciiNames()
{
    static const auto names = [] {
        std::unordered_map<std::string_view, int> m;
        // Codes whose table name ends in A, the ASCII form of a log. The binary form has the next
        // number up: BESTPOSA is 283, and BESTPOSB, reached through kOem4Binary, is 284. Each
        // number needs a row, since nameOf gives "NOTSET" for a gap. A log has to be listed here
        // to be recognised in text; a new row in kSetRows alone is not enough.
        const int codes[] = {269, 277, 279, 283, 292, 312, 314, 328, 336, 340, 354, 356, 358, 378,
                             380, 384, 386, 390, 396, 398, 408, 412, 418, 428, 430, 434, 438,
                             440, 458, 462, 464, 468, 470, 472, 526, 528, 530, 532, 534, 536,
                             538, 661, 663, 665, 667, 669, 671, 673, 675, 677, 679, 681, 683,
                             685, 687, 689, 691, 693, 695, 715, 719, 721, 723};
        for (int c : codes)
            m.emplace(nameOf(c), c);
        return m;
    }();
    return names;
}

// Pairs of message id and log code, sorted by id because lookup does a binary search; a pair out
// of place could make itself or its neighbours impossible to find. The codes need no order: ids
// 203, 204 and 205 give 258, 259 and 257. The ids have gaps, 10 being followed by 12, and a
// missing one is reported as unknown.
const std::pair<int32_t, int> kOem3Binary[] = {
    {1, 147}, {2, 105}, {3, 178}, {4, 134}, {5, 133}, {6, 175}, {7, 116}, {8, 138},
    {9, 113}, {10, 164}, {12, 168}, {13, 156}, {14, 157}, {15, 153}, {16, 128}, {17, 179},
    {18, 98}, {19, 112}, {22, 130}, {26, 152}, {29, 109}, {30, 107}, {31, 108}, {32, 158},
    {33, 159}, {34, 182}, {35, 162}, {36, 177}, {37, 140}, {38, 163}, {39, 103}, {48, 118},
    {49, 151}, {50, 141}, {51, 106}, {52, 155}, {53, 170}, {54, 120}, {55, 186}, {56, 167},
    {57, 115}, {58, 180}, {59, 101}, {60, 161}, {61, 165}, {62, 166}, {63, 149}, {64, 139},
    {65, 160}, {66, 154}, {67, 187}, {68, 174}, {72, 99}, {73, 169}, {74, 97}, {75, 96},
    {76, 142}, {77, 124}, {78, 122}, {79, 121}, {80, 184}, {81, 183}, {82, 185}, {83, 110},
    {87, 102}, {88, 123}, {89, 145}, {90, 146}, {91, 104}, {95, 136}, {98, 172}, {124, 129},
    {201, 255}, {202, 256}, {203, 258}, {204, 259}, {205, 257}, {206, 260}, {1024, 137},
    {1025, 127}, {1026, 126}, {1027, 114}, {1028, 171}, {1029, 131}, {1030, 173}, {1031, 132},
    {1032, 100}, {1033, 150}, {1034, 144}, {1035, 176}, {1036, 148}, {1037, 125}, {1999, 143},
    {10000, 191}, {10001, 190}, {15400, 193}, {15401, 192}, {20001, 189},
};

// Needs ascending ids just as kOem3Binary does, but the ids are a separate set: 7 is code 315 here
// and 116 there. Their type is the unsigned 16-bit one that nOem4BinaryCode takes, so the two
// match in the call to lookup.
const std::pair<uint16_t, int> kOem4Binary[] = {
    {7, 315}, {8, 469}, {16, 270}, {25, 399}, {28, 716}, {32, 471}, {37, 278}, {41, 397}, {42, 284},
    {43, 387}, {44, 313}, {47, 379}, {48, 441}, {58, 722}, {64, 724}, {71, 385}, {73, 465},
    {83, 463}, {84, 439}, {93, 431}, {94, 435}, {96, 337}, {99, 293}, {100, 381}, {101, 459},
    {128, 429}, {140, 391}, {141, 419}, {146, 676}, {147, 678}, {148, 680}, {150, 684},
    {151, 688}, {153, 690}, {156, 686}, {158, 674}, {159, 672}, {161, 341}, {172, 280},
    {175, 409}, {181, 329}, {187, 670}, {199, 668}, {205, 696}, {209, 662}, {210, 682},
    {215, 413}, {233, 355}, {234, 357}, {235, 359}, {239, 692}, {249, 664}, {251, 720},
    {254, 666}, {257, 694}, {309, 473}, {718, 527}, {719, 529}, {720, 533}, {721, 537},
    {722, 539}, {723, 531}, {792, 535},
};

// Finds the code for an id by binary search, or returns `otherwise`. The array is taken by
// reference, so its length N is deduced and cannot be passed wrongly. Id is deduced from both the
// rows and the argument, and the two must agree: an id of another integer type fails to compile
// instead of being converted silently.
template <class Id, size_t N>
int lookup(const std::pair<Id, int> (&rows)[N], Id id, int otherwise)
{
    // Yields the first row whose id is not below the wanted one, which may be a row with a larger
    // id or the end of the array. The comparison looks at the id alone and leaves the code out.
    auto it = std::lower_bound(std::begin(rows), std::end(rows), id,
                               [](const std::pair<Id, int>& r, Id v) { return r.first < v; });
    // The end test comes first, since an id above the last row, such as 30000 in kOem3Binary,
    // leaves nothing to dereference. The equality test then tells a hit from a near miss: ids 11
    // and 12 both stop at {12, 168}, but 12 returns 168 and 11 returns the fallback.
    return (it != std::end(rows) && it->first == id) ? it->second : otherwise;
}

}  // namespace

// Returns a copy, so the row stays usable after the lock is released even if another thread
// changes or clears it; the text pointers inside still refer to the original strings. Code 17
// gives 0 and "NOTSET" until a program sets it. As row 0 also has code 0, an unset row is told
// apart from it by the name, not by the number.
nLogTableEntry nGetLogTableEntry(int code)
{
    // Has to precede the indexing of kTable, where a negative code would turn into a huge size_t.
    // 793 is the last code accepted; 794 already reads as not set.
    if (code < 0 || code >= N_LOG_CODE_COUNT)
        return kUnset;
    std::lock_guard<std::mutex> hold(gLogTableLock);
    const auto changed = gChangedRows.find(code);
    // A changed row hides the constant one completely; their fields are not merged. The returned
    // copy is made before `hold` is destroyed, so the map entry is still read under the lock.
    return changed != gChangedRows.end() ? changed->second : *kTable[static_cast<size_t>(code)];
}

// Records the row in gChangedRows and leaves the constant table untouched, which is what lets
// nFillLogTable undo it. The change shows in nGetLogTableEntry but not in the classifiers: giving
// code 17 a name does not make nOem3AsciiCode accept that name, as its keys come from the constant
// rows.
void nSetLogTableEntry(int code, const char* name, const char* description)
{
    // A null text is dropped in the same way as a code out of range, so a stored row has two
    // non-null pointers. The caller gets no sign that the call had no effect.
    if (code < 0 || code >= N_LOG_CODE_COUNT || !name || !description)
        return;
    std::lock_guard<std::mutex> hold(gLogTableLock);
    // Adds the code or overwrites an earlier change, so the last call wins. The stored code is the
    // index itself, which lets a reader recognise a row above 0 as set.
    gChangedRows[code] = {code, name, description};
}

// Dropping the changed rows is the whole refill, since the constant table never loses its content.
// The rows belong to the process, not to one scanner: a change made before another scanner is
// created is lost and has to be made again afterwards.
void nFillLogTable()
{
    // Every scanner refills the table as it is made; most find it untouched.
    std::lock_guard<std::mutex> hold(gLogTableLock);
    gChangedRows.clear();
}

// Tries the two names that need a second field, then the name map. The whole name is compared and
// case counts. GPGGA gives 198 and N_MSG_NMEA, whatever `second` holds. Failure shows in the
// returned 0, not in `cls`.
int nOem3AsciiCode(std::string_view name, std::string_view second, int& cls)
{
    // Set before the first return so that `cls` is defined on each path. PASHR and PTNL lines keep
    // this class, and so does an unknown name, so a caller must look at the code before it relies
    // on the class.
    cls = N_MSG_OEM3_ASCII;
    // The first field does not settle the code here: PASHR with POS gives 660, while PASHR with
    // another second field, an empty one included, gives 0 without a search of the map.
    if (name == "PASHR")
        return second == "POS" ? N_LOG_PASHR_POS : N_LOG_UNKNOWN;
    if (name == "PTNL")
        return second == "GGK" ? N_LOG_PTNL_GGK : N_LOG_UNKNOWN;
    const auto& names = oem3AsciiNames();
    auto it = names.find(name);
    if (it == names.end())
        return N_LOG_UNKNOWN;
    // Replaces the default set at the top, which matters for the names in the map that are not
    // N_MSG_OEM3_ASCII: XOBS, for example, gives 251 with N_MSG_XFAMILY.
    cls = it->second.cls;
    return it->second.code;
}

// Looks up the whole name, so BESTPOSA gives 283, while BESTPOSB gives 638 although the table has
// a row for it, because the map holds just the names that end in A. The fallback is not 0, which
// keeps an unlisted log of this family apart from an unknown "$" line.
int nOem4AsciiCode(std::string_view name)
{
    const auto& names = oem4AsciiNames();
    auto it = names.find(name);
    return it == names.end() ? N_LOG_UNKNOWNOEM4A : it->second;
}

// The id is signed, and zero or a negative value needs no special case: the search stops at the
// first row, {1, 147}, finds no match and gives 0. Id 1 itself gives 147, the row named POSB.
int nOem3BinaryCode(int32_t id)
{
    return lookup(kOem3Binary, id, N_LOG_UNKNOWN);
}

// Id 42 gives 284, BESTPOSB. Id 9 falls between the rows for 8 and 16 and gives 639, one above the
// fallback of nOem4AsciiCode, so an unknown log still shows whether it came as text or as binary.
int nOem4BinaryCode(uint16_t id)
{
    return lookup(kOem4Binary, id, N_LOG_UNKNOWNOEM4B);
}
