/*
 * Runs one collection of the catalogue items before the suite's first test and keeps its rows in
 * static members. A failure on the way is stored as text, which SetUp turns into a failure of each
 * test. Faults are reset after a test, so the next one starts from the same sandbox.
 */
#include "support/healthy_run_suite.h"

#include <exception>

#include "support/sandbox_collection.h"

namespace quill::test {

std::unique_ptr<SandboxProcess> HealthyRunSuite::sandbox_;
std::map<std::string, CsvRecord> HealthyRunSuite::healthyRows_;
std::string HealthyRunSuite::baselineProblem_;

void HealthyRunSuite::SetUpTestSuite() {
    baselineProblem_.clear();
    try {
        sandbox_ = std::make_unique<SandboxProcess>();
        SandboxCollection healthy(*sandbox_);
        healthy.addCatalogueItems(1, kItems);
        if (!healthy.runToEnd()) {
            baselineProblem_ = "the healthy run did not end";
            return;
        }
        healthyRows_ = healthy.comparableRows();
        // The map holds one entry per id, so two rows under the same id count once and the size
        // falls short of kItems.
        if (healthyRows_.size() != static_cast<std::size_t>(kItems)) {
            baselineProblem_ = "the healthy run gave " + std::to_string(healthyRows_.size()) +
                               " rows for " + std::to_string(kItems) + " items";
        }
    } catch (const std::exception& e) {
        baselineProblem_ = std::string("the sandbox could not be used: ") + e.what();
    }
}

void HealthyRunSuite::TearDownTestSuite() {
    sandbox_.reset();
    healthyRows_.clear();
}

void HealthyRunSuite::SetUp() {
    ASSERT_TRUE(baselineProblem_.empty()) << "no baseline: " << baselineProblem_;
}

void HealthyRunSuite::TearDown() {
    // Null when the sandbox's constructor threw; TearDown still runs after a failed SetUp.
    if (sandbox_) {
        sandbox_->setFaults("reset=1");
    }
}

}  // namespace quill::test
