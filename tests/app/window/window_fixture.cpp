#include "window_fixture.h"

#include "printer/test_receipt.h"

namespace rq::test {

void WindowTest::SetUp()
{
    ReceiptCooSequence().seed = 0;
    window.Start(lookup);
    ASSERT_TRUE(window.Active());
}

void WindowTest::TearDown()
{
    EXPECT_FALSE(window.BoxOpen()) << "an error box was left open";
    window.Close();
}

}  // namespace rq::test
