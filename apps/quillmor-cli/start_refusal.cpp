/*
 * Turns the command's flags into the answers a start takes, and a refused start into lines on
 * standard error and an exit status. collectAnswers serves before the start; afterwards
 * showCollectRefusal prints and leaves the status to refusalStatus, which sync calls directly.
 * Those two share journalRefused, so the journal codes are grouped in one place. Nothing is kept
 * between calls.
 */
#include "start_refusal.h"

#include "commands.h"
#include "common/gbk_literal.h"
#include "terminal.h"
#include "texts/credential_cause.h"
#include "texts/journal_texts.h"
#include "texts/user_texts.h"
#include "web/address_parts.h"

namespace quill::cli {
namespace {

// JournalNameRefused is left out: refusalStatus has a case of its own for it, and
// showCollectRefusal prints no journal advice with it.
bool journalRefused(ProblemCode code) {
    return code == ProblemCode::JournalOfOtherRun || code == ProblemCode::JournalOfOtherVersion ||
           code == ProblemCode::JournalOfOtherPlace || code == ProblemCode::JournalUnknownForm ||
           code == ProblemCode::JournalSettingsChanged ||
           code == ProblemCode::JournalSettingsUnknown;
}

}  // namespace

int refusalStatus(ProblemCode code) {
    switch (code) {
        case ProblemCode::OutputInUse:
            return kBusy;
        case ProblemCode::JournalNameRefused:
            return kUsage;
        case ProblemCode::ProxyUnreachable:
            return kProxyDown;
        case ProblemCode::CsvHasRows:
        case ProblemCode::CsvVersionDiffers:
            return kCannotWrite;
        // A setting in options.ini, or a journal only --restart may drop, is the user's to
        // fix, like an argument.
        case ProblemCode::PricePercentInvalid:
        case ProblemCode::PriceDecimalsInvalid:
        case ProblemCode::PriceAmountInvalid:
        case ProblemCode::StockValueInvalid:
        case ProblemCode::CsvPicturePlaceDiffers:
        case ProblemCode::WindowsFolderInvalid:
            return kUsage;
        default:
            // The path's form was checked before the start: its folder is what failed.
            return journalRefused(code) ? kUsage : kCannotWrite;
    }
}

StartAnswers collectAnswers(const Arguments& args) {
    StartAnswers answers;
    // When both flags of a pair are set, the first one tested wins: restart over continueAnyway,
    // append over replace.
    answers.journal = args.restart          ? RunStart::Restart
                      : args.continueAnyway ? RunStart::SettingsNow
                                            : RunStart::Continue;
    answers.csv = args.append ? CsvWrite::Append : args.replace ? CsvWrite::Replace : CsvWrite::Ask;
    return answers;
}

int showCollectRefusal(const StartRefusal& refused) {
    const ProblemCode code = refused.problem.code;
    printError(userText(refused.problem).text);
    // At most one line of advice follows the message; a code with no branch here, such as
    // CsvVersionDiffers, gets the message alone.
    if (journalRefused(code)) {
        printError(journalAdvice(refused.journal));
    } else if (code == ProblemCode::CsvHasRows) {
        printError(
            "加 --append 追加到这个文件（已在文件里的宝贝换成新的一行），"
            "或加 --replace 只留这次采集的宝贝"_gbk);
    } else if (code == ProblemCode::CsvPicturePlaceDiffers) {
        printError("加 --replace 只留这次采集的宝贝，或用 --out 换一个文件名"_gbk);
    }
    return refusalStatus(code);
}

int showNoCredentials(const OpenOutcome& opened) {
    printError(userText(Problem{ProblemCode::NoCredentials, {}}).text);
    // The source goes through withoutPassword first, so that a password in it is not printed.
    printError(noCredentialsLine(withoutPassword(opened.credentialSource), opened.nothingRead,
                                 opened.incompleteKeys, opened.transfer, opened.proxy));
    return kNoCredentials;
}

}  // namespace quill::cli
