#pragma once
// The journal's path beside a CSV file is the program's own: what stands there is told apart
// from the user's files before anything there is written or removed.

#include <string>
#include <string_view>

namespace quill {

// A path a journal could have: ending in ".journal". Never a CSV file's or a list's, so that
// no run takes another's file for its journal.
bool isJournalName(std::string_view gbkPath);

// What stands at a journal's path. Only a plain file whose first line begins as this
// program's journals do (of any version) is one: anything else is the user's, never
// truncated, replaced or removed.
enum class JournalFileKind { None, Journal, Foreign };
JournalFileKind journalFileKind(const std::string& gbkPath);

// The first bytes of every journal this program wrote, of any version.
inline constexpr std::string_view kJournalStart = "quillmor-journal ";

// Removes the journal, when it is one.
void removeJournal(const std::string& gbkPath);

}  // namespace quill
