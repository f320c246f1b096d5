// The receipt on COM1, led by Wine to the test's pseudo-terminal.

#include <gtest/gtest.h>

#include "printer/test_receipt.h"
#include "receipt_cases.h"
#include "wine_test_port.h"

namespace {

using rq::test::SerialPortTest;

TEST_F(SerialPortTest, ReceiptArrivesStatementByStatement)
{
    rq::ReceiptCooSequence().seed = 0;
    rq::test::ExpectReceiptStatementByStatement("COM1", port);
}

}  // namespace
