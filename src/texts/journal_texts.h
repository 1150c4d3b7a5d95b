#pragma once
// The words about an earlier run's journal at the output path: why it cannot be continued,
// and which settings its rows were made with. GBK.

#include <string>
#include <vector>

#include "engine/run_plan.h"
#include "session/run_start.h"
#include "texts/user_texts.h"

namespace quill {

// One line a changed setting: "价格调整：原来 200%，现在 不调整", CR LF between lines.
std::string settingChangesText(const std::vector<SettingChange>& changes);

// Before a start that finds a journal it may not simply continue: its cause, the settings
// changed, or that it recorded none. Buttons: for a changed record that can be put back,
// continue with the journal's settings, restart, cancel; for an unrecorded one, continue
// with these settings, restart, cancel; otherwise restart, cancel.
UserQuestion journalQuestion(const JournalState& journal);

// A start's question in the words of its dialog, one button per answer in the question's
// order, then "取消".
UserQuestion startQuestionText(const StartQuestion& question);

// The command-line program's advice under the refusal of such a journal.
std::string journalAdvice(const JournalState& journal);

}  // namespace quill
