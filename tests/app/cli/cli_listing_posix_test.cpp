// rq4700-enviar --listar, run under umockdev-run with the devices of
// tests/support/fixtures/ports.umockdev (CTest starts it so): the same ports
// as the window's list, in its two forms; and a lookup that cannot be made.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "mocked_ports.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {
namespace {

class CliListingTest : public CliTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("UMOCKDEV_DIR"), nullptr) << "run this program under umockdev-run with ports.umockdev";
    }
};

TEST_F(CliListingTest, ListsThePortsAsTheWindowDoes)
{
    const ProgramResult result = Run({"--listar"});
    EXPECT_EQ(result.status, 0);
    std::string expected;
    for (const MockedPort& port : mockedPorts)
        expected += std::string(port.name) + " - " + port.description + "\n";
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.errors, "");
}

// Name, description, access and group: the nodes are the test's own, which
// it may write.
TEST_F(CliListingTest, RawFormIsTabSeparatedFields)
{
    const ProgramResult result = Run({"--listar", "--bruto"});
    EXPECT_EQ(result.status, 0);
    std::string expected;
    for (const MockedPort& port : mockedPorts)
        expected += std::string(port.name) + "\t" + port.description + "\tescrita\t\n";
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.errors, "");
}

// A libudev.so.1 that cannot be loaded comes first on the library path: no
// lookup at all, which is not the same as no port.
TEST_F(CliListingTest, LookupThatCannotBeMadeEndsWith1)
{
    WriteFile(dir / "libudev.so.1", "");
    ProgramStreams streams;
    streams.environment = {"LD_LIBRARY_PATH=" + dir.Path()};
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--listar"}, std::vector<std::string>{"--listar", "--bruto"}}) {
        const ProgramResult result = Run(arguments, streams);
        EXPECT_EQ(result.status, 1) << arguments.back();
        EXPECT_EQ(result.output, "") << arguments.back();
        EXPECT_EQ(result.errors,
                  "rq4700-enviar: não foi possível procurar as portas: o sistema não respondeu à consulta dos "
                  "dispositivos (no Linux, confira se o pacote libudev1 está instalado)\n");
    }
}

}  // namespace
}  // namespace rq::test
