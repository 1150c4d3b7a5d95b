#pragma once
// The program on a folder of its own, with the sandbox marketplace serving it: the sandbox
// writes the folder's endpoints and credentials before the program reads them.

#include "support/program_fixture.h"
#include "support/sandbox_process.h"

namespace quill::test {

struct SandboxProgram {
    SandboxProgram() : sandbox({"--write-home", folder.path()}), running(folder) {}

    ProgramFolder folder{/*withCredentials=*/false};
    SandboxProcess sandbox;
    RunningProgram running;
};

}  // namespace quill::test
