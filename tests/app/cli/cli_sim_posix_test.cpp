// rq4700-enviar asking the virtual printer, started in each of its states,
// on its pseudo-terminal and on its network port: both read the status
// bytes by the standard layout, so what estado says is what the state is.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "program_run.h"
#include "simulator_process.h"
#include "targets.h"

namespace rq::test {
namespace {

struct SimulatorState {
    const char* name;
    std::vector<std::string> options;  // rq4700-sim's, for the state it starts in
    const char* state;                 // the case of stateCases it answers as
};

void PrintTo(const SimulatorState& state, std::ostream* out) { *out << state.name; }

const SimulatorState simulatorStates[] = {
    {"normal", {}, "ready"},
    {"tampa_aberta", {"--tampa-aberta"}, "cover_open"},
    {"pouco_papel", {"--pouco-papel"}, "paper_near_end"},
    {"sem_papel", {"--sem-papel"}, "paper_out"},
    {"fora_de_linha", {"--fora-de-linha"}, "off_line"},
    {"gaveta_aberta", {"--gaveta-aberta"}, "drawer_pin_high"},
    {"erro", {"--erro"}, "cutter_error"},
    {"sem_papel_tampa_aberta", {"--sem-papel", "--tampa-aberta"}, "paper_out_cover_open"},
};

using SimulatorStateTest = CliTestWithParam<SimulatorState>;

TEST_P(SimulatorStateTest, EstadoSaysTheStateOnTheTerminalAndTheNetwork)
{
    std::vector<std::string> arguments = {"--out", dir.Path(), "--tcp", "127.0.0.1:0"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    SimulatorProcess simulator(arguments);
    const std::string device = simulator.WaitUntilReady();
    const StateCase& state = StateCaseNamed(GetParam().state);
    for (const std::string& port : {device, simulator.NetworkName()}) {
        const ProgramResult result = Run({"--porta", port, "estado"});
        EXPECT_EQ(result.status, state.status) << port << ": " << result.errors;
        EXPECT_EQ(result.output, StateReport(port, state.lines));
        EXPECT_EQ(result.errors, "");
    }
}

INSTANTIATE_TEST_SUITE_P(States, SimulatorStateTest, ::testing::ValuesIn(simulatorStates),
                         [](const ::testing::TestParamInfo<SimulatorState>& test) { return test.param.name; });

}  // namespace
}  // namespace rq::test
