#include "support/healthy_run_suite.h"

#include "support/sandbox_collection.h"

namespace quill::test {

std::unique_ptr<SandboxProcess> HealthyRunSuite::sandbox_;
std::map<std::string, CsvRecord> HealthyRunSuite::healthyRows_;

void HealthyRunSuite::SetUpTestSuite() {
    sandbox_ = std::make_unique<SandboxProcess>();
    SandboxCollection healthy(*sandbox_);
    healthy.addCatalogueItems(1, kItems);
    ASSERT_TRUE(healthy.runToEnd());
    healthyRows_ = healthy.comparableRows();
    ASSERT_EQ(healthyRows_.size(), static_cast<std::size_t>(kItems));
}

void HealthyRunSuite::TearDownTestSuite() {
    sandbox_.reset();
    healthyRows_.clear();
}

void HealthyRunSuite::TearDown() {
    sandbox_->setFaults("reset=1");
}

}  // namespace quill::test
