#pragma once
// A test suite against one sandbox, started once for the suite, with the rows that items 1 to
// kItems give when nothing is wrong: fault tests compare their runs' rows with these. Every
// test ends with the sandbox's switches off.
//
// A baseline that cannot be had fails every test of the suite (in SetUp): a failure in the
// suite's own setup would only mark them skipped, and the suite would vanish from the report.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "support/csv_reader.h"
#include "support/sandbox_process.h"

namespace quill::test {

class HealthyRunSuite : public ::testing::Test {
  protected:
    static constexpr int kItems = 8;  // one of every kind of item the catalogue has

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Suites that override it call it first.
    void SetUp() override;
    void TearDown() override;

    // Suites run one after another, so they can share these.
    static std::unique_ptr<SandboxProcess> sandbox_;
    static std::map<std::string, CsvRecord> healthyRows_;  // by item id
    // Why the baseline is missing; empty when it is in place.
    static std::string baselineProblem_;
};

}  // namespace quill::test
