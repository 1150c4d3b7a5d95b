/*
 * Words the questions and advice about a journal left at the output path, choosing them by the
 * journal's kind and, for one that belongs to another run, by its cause. startQuestionText is the
 * entry for a run's start: it passes journal matters to journalQuestion or resumeQuestion and CSV
 * matters to the questions about existing files. Small helpers supply clauses that the callers
 * join, so their punctuation has to fit both sides. Nothing here reads or changes a journal.
 */
#include "texts/journal_texts.h"

#include "common/gbk_literal.h"

namespace quill {
namespace {

std::string shown(const std::string& value) {
    return value.empty() ? "（没有记录）"_gbk : value;
}

// Ends without punctuation, because the callers go on with a comma. With done 3 and total 10 it
// gives "上次采集未完成（已完成 3/10 个宝贝）".
std::string unfinished(const JournalState& journal) {
    return "上次采集未完成（已完成 "_gbk + std::to_string(journal.done) + "/" +
           std::to_string(journal.total) + " 个宝贝）"_gbk;
}

// userText words the same four causes for its JournalOf... and JournalUnknownForm problems, so a
// change here belongs there too. The result is a reference: a cause put together at run time could
// not be returned this way.
const std::string& otherRunCause(JournalState::Cause cause) {
    switch (cause) {
        case JournalState::Cause::Version:
            return "它是另一种数据格式（淘宝助理4.X/5.X）的"_gbk;
        case JournalState::Cause::PicturePlace:
            return "它的宝贝引用的图片位置和现在的“图片位置”不同"_gbk;
        case JournalState::Cause::Format:
            return "它是本程序不认识的格式（较早的版本写的）"_gbk;
        case JournalState::Cause::List:
            break;
    }
    return "它的宝贝都不在现在的宝贝列表中（属于另一个宝贝列表）"_gbk;
}

}  // namespace

// No line break follows the last line, so callers add their own. An empty old value and an empty
// new one mean different things: not recorded, and a setting this program does not have.
std::string settingChangesText(const std::vector<SettingChange>& changes) {
    std::string text;
    for (const SettingChange& change : changes) {
        if (!text.empty()) {
            text += "\r\n";
        }
        text += change.name + "：原来 "_gbk + shown(change.then) + "，现在 "_gbk +
                (change.now.empty() ? "（本程序没有这个设置）"_gbk : change.now);
    }
    return text;
}

// The position of a button has no fixed meaning across the kinds: "重新开始" is second where
// continuing is offered and first where it is not. Whoever maps the answer must know the kind and
// restorable.
UserQuestion journalQuestion(const JournalState& journal) {
    switch (journal.kind) {
        case JournalState::Kind::SettingsChanged:
            if (journal.restorable) {
                return {unfinished(journal) + "，但现在的设置和采集时不同：\r\n"_gbk +
                            settingChangesText(journal.changes) +
                            "\r\n按现在的设置继续会让CSV文件里的宝贝不一致。改回原来的设置继续"
                            "（只用于这次采集，设置页面不变），还是重新开始？"_gbk,
                        "提示"_gbk,
                        {"改回原来的设置并继续"_gbk, "重新开始"_gbk, "取消"_gbk}};
            }
            return {unfinished(journal) + "，但现在的设置和采集时不同，也无法改回：\r\n"_gbk +
                        settingChangesText(journal.changes) +
                        "\r\n重新开始会丢弃这份记录，是否重新开始？"_gbk,
                    "提示"_gbk,
                    {"重新开始"_gbk, "取消"_gbk}};
        case JournalState::Kind::SettingsUnknown:
            return {unfinished(journal) +
                        "，但采集记录是较早的版本写的，没有记下采集时的设置。\r\n"
                        "如果设置没有改过，可以按现在的设置继续；改过的话请重新开始，"
                        "否则CSV文件里的宝贝会不一致。"_gbk,
                    "提示"_gbk,
                    {"按现在的设置继续"_gbk, "重新开始"_gbk, "取消"_gbk}};
        default:
            break;
    }
    return {"保存路径上有一份未完成的采集记录（"_gbk + std::to_string(journal.done) +
                " 个宝贝），但"_gbk + otherRunCause(journal.cause) +
                "，不能继续。\r\n重新开始会丢弃这份记录，是否重新开始？"_gbk,
            "提示"_gbk,
            {"重新开始"_gbk, "取消"_gbk}};
}

std::string journalAdvice(const JournalState& journal) {
    // Used alone and also as the tail of the two longer texts, after "或者" and "改过的话", so it has to
    // read well in all three places.
    const std::string& restart = "加 --restart 重新开始采集整个列表（会丢弃这份采集记录）"_gbk;
    switch (journal.kind) {
        case JournalState::Kind::SettingsChanged:
            return "采集记录里的宝贝是用原来的设置采集的：\r\n"_gbk +
                   settingChangesText(journal.changes) +
                   "\r\n要继续，把这些设置改回原来的值（程序文件夹的 options/options.ini；"
                   "图片位置也可以用 --wine 或 --windows-folder），再运行同一个命令；或者"_gbk +
                   restart;
        case JournalState::Kind::SettingsUnknown:
            return "如果设置没有改过，加 --continue-anyway 按现在的设置继续；改过的话"_gbk +
                   restart;
        default:
            break;
    }
    return restart;
}

UserQuestion startQuestionText(const StartQuestion& question) {
    switch (question.kind) {
        case StartQuestion::Kind::ContinueJournal:
            return resumeQuestion(question.journal.done, question.journal.total);
        // Both kinds share one function, since journalQuestion picks words and buttons from the
        // journal's own kind.
        case StartQuestion::Kind::JournalSettings:
        case StartQuestion::Kind::DropJournal:
            return journalQuestion(question.journal);
        case StartQuestion::Kind::CsvHasRows:
            return csvHasRowsQuestion(question.csvPath, question.programNamed);
        case StartQuestion::Kind::CsvOtherVersion:
            break;
    }
    return csvOtherVersionQuestion(question.csvPath, question.versionKnown);
}

}  // namespace quill
