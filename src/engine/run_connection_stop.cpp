// The stop of a run whose first items all failed for one cause of the connection.

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "engine/run.h"

namespace quill {

void Run::stopForFailingConnection(const ItemFailure& cause) {
    if (!gate_.stop()) {
        return;  // stopped already
    }
    ended_ = true;
    letGo();
    int kept = 0;
    {
        std::lock_guard lock(csvMutex_);
        kept = successCount_;
    }
    env_.log.append(timeText() + "  前 "_gbk + std::to_string(FailingStart::kItemsInARow) +
                    " 个宝贝都因同一个网络原因失败，后面的也会这样：采集已停止，已采集的 "_gbk +
                    std::to_string(kept) +
                    " 个宝贝保存在采集记录中，改好后再开始采集即可继续："_gbk + plan_.journalFile +
                    "\r\n");
    env_.log.waitUntilDelivered();  // a worker may still be handing on the run's last lines
    listener_.runEvent(RunProblem{{ProblemCode::ConnectionFailing, failureCauseText(cause)}});
    listener_.runEvent(RunStateChanged{RunState::Idle, false});
}

}  // namespace quill
