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

// As the window's list has them, or, for scripts, the name, description,
// access and group separated by tabs: the nodes are the test's own, which it
// may write.
TEST_F(CliListingTest, ListsThePortsAsTheWindowDoesInBothForms)
{
    std::string lines;
    std::string fields;
    for (const MockedPort& port : mockedPorts) {
        lines += std::string(port.name) + " - " + port.description + "\n";
        fields += std::string(port.name) + "\t" + port.description + "\tescrita\t\n";
    }
    for (const bool raw : {false, true}) {
        const ProgramResult result = Run(raw ? std::vector<std::string>{"--listar", "--bruto"}
                                             : std::vector<std::string>{"--listar"});
        EXPECT_EQ(result.status, 0) << raw;
        EXPECT_EQ(result.output, raw ? fields : lines);
        EXPECT_EQ(result.errors, "") << raw;
    }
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
