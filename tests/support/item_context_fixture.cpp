/*
 * Gives the recorded log, kept in GBK, back as UTF-8.
 */
#include "support/item_context_fixture.h"

#include "common/gbk_text.h"

namespace quill::test {

std::string ItemContextFixture::logText() const {
    return gbkToUtf8(recorder_.text());
}

}  // namespace quill::test
