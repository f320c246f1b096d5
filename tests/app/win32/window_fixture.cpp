#include "window_fixture.h"

#include "printer/test_receipt.h"

namespace rq::test {

void WindowTest::SetUp()
{
    ReceiptCooSequence().seed = 0;
    Start();
    ASSERT_TRUE(Active());
}

void WindowTest::TearDown()
{
    EXPECT_EQ(OpenBox(), nullptr) << "an error box was left open";
    form.reset();
}

}  // namespace rq::test
