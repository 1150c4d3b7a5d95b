#pragma once
// A start the session refused, as the command line shows it: the message, the flag that
// answers it, and the exit status; and a session that opened without credentials.

#include "session/run_start.h"
#include "session/session.h"

namespace quill::cli {

struct Arguments;

// The exit status of a start the session refused, a collect's or a sync's: both check the same
// settings, and one the user typed wrong is a usage error in both.
int refusalStatus(ProblemCode code);

// The flags' answers to the questions a start may raise; the ones they leave open refuse it.
StartAnswers collectAnswers(const Arguments& args);

// Prints the refusal of a collect's start and what to add to the command, and returns the exit
// status.
int showCollectRefusal(const StartRefusal& refused);

// Prints that no credentials came, and from where; returns the exit status.
int showNoCredentials(const OpenOutcome& opened);

}  // namespace quill::cli
