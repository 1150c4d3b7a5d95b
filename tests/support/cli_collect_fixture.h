/*
 * Runs the real command line program in a temporary program folder and reads back what it left
 * there. A test writes the list and perhaps the options, runs collect() or collectUntil(), then
 * looks at the result through csv() or journaledIds(). These steps share only the files under
 * home_, so a second run in the same test finds what the first one left.
 */
#pragma once
// quillmor-cli collect as a seller runs it, for its end-to-end tests: a program folder that the
// sandbox marketplace writes, a list file in it, and the command run against them.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "support/csv_reader.h"
#include "support/program_run.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {

using test::catalogueListLine;

class CliCollect : public ::testing::Test {
  protected:
    // The placeholder file makes the out folder exist before the command has to write its CSV file
    // there.
    CliCollect() : sandbox_({"--write-home", home_.path()}) { home_.write("out/.keep", ""); }

    // Items 1 to 8 cover every kind of item the catalogue has.
    void writeList(int first = 1, int last = 8) {
        // Both ends are included, and each call replaces the whole list; first greater than last
        // writes an empty one.
        std::string text;
        for (int k = first; k <= last; ++k) {
            text += catalogueListLine(k, sandbox_.itemHost());
        }
        home_.write("list.txt", text);
    }
    // Tests write the text in UTF-8, and it is converted because the options file is stored in
    // GBK.
    void writeOptions(const std::string& utf8Ini) {
        home_.write("options/options.ini", utf8ToGbk(utf8Ini));
    }

    // out is relative to the program folder. csv() and journaledIds() read only the default path,
    // so a test that passes another must read its file itself.
    test::ProgramResult collect(const std::string& out = "out/items.csv", int interruptAfterMs = -1,
                                std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--home",       home_.path(),           "collect",
                                      "--list",       home_.file("list.txt"), "--out",
                                      home_.file(out)};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, args, interruptAfterMs);
    }
    // Takes no output path: it uses the one journaledIds() reads, so the condition can watch the
    // journal grow while the command runs.
    test::ProgramResult collectUntil(int signalNumber, const std::function<bool()>& when,
                                     std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--home",
                                      home_.path(),
                                      "collect",
                                      "--list",
                                      home_.file("list.txt"),
                                      "--out",
                                      home_.file("out/items.csv")};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, args, signalNumber, when);
    }
    // The item ids of the journal's whole row lines.
    std::vector<std::string> journaledIds() const {
        std::vector<std::string> ids;
        const std::string text = test::readFile(home_.file("out/items.csv.journal"));
        // Only text closed by a newline counts, so a last line cut off by an interruption is left
        // out. With "row 0 11\nrow 1 2" the first line ends at 8 and gives "11"; the search from 9
        // finds no newline and the loop stops.
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1) {
            std::istringstream line(text.substr(at, end - at));
            std::string mark, position, id;
            if (line >> mark >> position >> id && mark == "row") {
                ids.push_back(id);
            }
        }
        return ids;
    }
    std::vector<test::CsvRecord> csv() const {
        return test::readCsv(test::readFile(home_.file("out/items.csv")));
    }

    // Declared before the sandbox, whose constructor arguments need this folder's path.
    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

}  // namespace quill
