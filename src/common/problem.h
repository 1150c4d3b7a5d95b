#pragma once
// What went wrong, as the core reports it: a code and its detail (a path, an address; GBK).
// The front ends turn it into the user's words through one table of texts.

#include <string>

namespace quill {

enum class ProblemCode {
    CsvPathMissing,           // a run without a CSV file name
    PictureFolderUnmakeable,  // detail: the picture folder
    CsvPathIsFolder,          // detail: the CSV path, which names a folder
    CsvWriteFailed,           // detail: the CSV path
    DiskFull,                 // detail: the file that could not be written for want of room
    OutputNameInvalid,        // a chosen output path without a file name
    FailureModeUnset,         // settings saved without a picture failure mode
    OptionsUnwritable,        // detail: options.ini's path
    ListExportFailed,         // detail: the list file's path
    ListUnreadable,           // detail: the list file's path
    ListHasNoItems,           // detail: the list file's path
    SpreadsheetUnwritable,    // detail: the workbook's path
    AddressNotOpenable,       // detail: the list row's address
    NoCredentials,            // detail: where they were looked for
    StoppedWithoutCsv,        // a run stopped before its end: no CSV file
    NothingCopied,            // detail: the CSV path, left as it was
    FailedListUnwritable,     // detail: the failed items' list path
    PathNotRegularFile,       // detail: the path, which names a device, a pipe or the like
    OutputInUse,              // detail: the CSV path another run is writing
    JournalOfOtherRun,        // detail: the journal, left by a run of another list
    JournalOfOtherVersion,    // detail: the journal, whose rows are of the other CSV version
    JournalOfOtherPlace,      // detail: the journal, whose rows refer to pictures elsewhere
    JournalUnknownForm,       // detail: the journal, of a form this program does not read
    JournalSettingsChanged,   // detail: the journal, whose rows were made with other settings
    JournalSettingsUnknown,   // detail: the journal, which does not say its rows' settings
    JournalUnwritable,        // detail: the journal that cannot be made
    JournalPathForeign,       // detail: the journal's path, where a file of the user's stands
    JournalNameRefused,       // detail: a CSV or list path named as a journal is
    ListInUse,                // detail: the list path another writer holds
    OutputIsList,             // detail: the path given as both
    PathNotGbk,               // detail: the path, a "?" for each character GBK lacks
    PricePercentInvalid,      // detail: the price percentage as typed
    PriceDecimalsInvalid,     // detail: the price's kept decimals as typed
    PriceAmountInvalid,       // detail: the amount added to prices, as typed
    StockValueInvalid,        // detail: the stock number as typed
    WindowsFolderInvalid,     // detail: the Windows folder for picture references, as typed
    PackageSourceMissing,     // detail: the CSV path, which holds no file to pack
    PackageUnwritable,        // detail: the package's path
    PackageNameRefused,       // detail: the names (CR LF between) a package cannot hold
    PackageInUse,             // detail: the package's path, which another pack is writing
    OutputUnlockable,         // detail: the CSV path, beside which no lock file can be made
    WalkInProgress,           // a start while a shop or category walk still adds rows
    ListHeldByRun,            // deleting, clearing or importing while a run copies the rows
    CsvHasRows,               // detail: the CSV path, a file with rows; append or replace?
    CsvVersionDiffers,        // detail: the CSV path, whose rows are of another version
    CsvLastRowUnfinished,     // detail: the row's number after the header, " " and the CSV path
    // detail: the place the CSV file's rows refer to, LF, the run's (reference beginnings)
    CsvPicturePlaceDiffers,
    CsvNotAssistant,        // detail: the CSV path, a file that is no CSV file of either version
    CallLimitSpent,         // detail: the journal; every key refused for the call limit
    ProxyUnreachable,       // detail: the proxy (no password) and the client's words
    ProxyAddressInvalid,    // detail: the proxy address as typed
    ConnectionFailing,      // detail: the cause the run's first items all failed for
    SyncCsvNotOurs,         // detail: the CSV path, whose header has no item id column
    SyncCsvUnreadable,      // detail: the CSV path, missing or unreadable
    SyncReportUnwritable,   // detail: the report's path; the CSV file has its new rows
    SyncJournalUnwritable,  // detail: the sync's journal that cannot be made
};

struct Problem {
    ProblemCode code;
    std::string detail;
    bool operator==(const Problem&) const = default;
};

}  // namespace quill
