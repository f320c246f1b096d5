// What the error box says beneath its first line when a printer on the
// network fails, read from the real error: each cause made real on the
// loopback, a name that never resolves, names that break the network form.
// The printer is named, with what it did and what to check, never a file.
// The same on both systems.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "beep_failure.h"
#include "loopback_peer.h"
#include "network_causes.h"

namespace rq::test {
namespace {

const PortLookup noPorts = [] { return std::vector<PresentPort>{}; };

std::string BeepFailure(const std::string& name) { return rq::test::BeepFailure(name, noPorts); }

class NetworkCauseTest : public ::testing::TestWithParam<NetworkCaseName> {};

// The cut: four statements, so that a printer that ends the connection
// early has some left to refuse.
TEST_P(NetworkCauseTest, DetailNamesThePrinterTheCauseAndWhatToCheck)
{
    const NetworkScene scene(GetParam().cause);
    if (!scene.NotHere().empty())
        GTEST_SKIP() << scene.NotHere();
    EXPECT_EQ(rq::test::BeepFailure(scene.Name(), noPorts, SendCut),
              std::to_string(scene.Code()) + ": " + scene.Detail());
}

INSTANTIATE_TEST_SUITE_P(Causes, NetworkCauseTest, ::testing::ValuesIn(networkCauses),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(PortDiagnosisNetwork, EveryFormOfAnAddressNamesThePrinterAlike)
{
    const NetworkScene refused(NetworkCause::Refused);
    const std::string port = refused.Name().substr(refused.Name().rfind(':') + 1);
    const std::string expected = "10061: " + refused.Detail();
    EXPECT_EQ(BeepFailure("127.0.0.1:" + port), expected);
    EXPECT_EQ(BeepFailure("TCP://127.000.000.001:" + port), expected);
}

// A name is told with the address it was tried at last.
TEST(PortDiagnosisNetwork, NameIsToldWithTheAddressItLedTo)
{
    const NetworkScene refused(NetworkCause::Refused);
    const std::string port = refused.Name().substr(refused.Name().rfind(':') + 1);
    const std::string byName = BeepFailure("tcp://localhost:" + port);
    const std::string named = "10061: Impressora na rede localhost:" + port + ", no endereço ";
    EXPECT_EQ(byName.substr(0, named.size()), named) << byName;
    const std::string rest = refused.Detail().substr(refused.Detail().find('\n'));
    EXPECT_EQ(byName.substr(byName.find(".\n") + 1), rest) << byName;
}

TEST(PortDiagnosisNetwork, MalformedNameSaysWhatIsWrongNotAFolder)
{
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"tcp://impressora:0", "Porta 0: use 1 a 65535 (9100 na maioria)."},
        {"127.0.0.1:0", "Porta 0: use 1 a 65535 (9100 na maioria)."},
        {"tcp://impressora:99999", "Porta acima de 65535: use 1 a 65535 (9100 na maioria)."},
        {"tcp://impressora:91OO", "A porta não é um número: use 1 a 65535 (9100 na maioria)."},
        {"tcp://impressora:", "Falta a porta depois do \":\": use 1 a 65535 (9100 na maioria)."},
        {"tcp://", "Falta o nome ou o endereço da impressora: tcp://ENDEREÇO[:PORTA]."},
        {"tcp://impressora :9100", "O nome tem um espaço: digite-o sem espaços."},
        {"tcp://192.168.0", "Endereço IPv4 incompleto: são quatro números de 0 a 255 separados por pontos "
                            "(192.168.0.50)."},
        {"192.168.0.256:9100", "Endereço IPv4 inválido: são quatro números de 0 a 255 separados por pontos "
                               "(192.168.0.50)."},
        {"tcp://[::1", "Endereço IPv6 inválido entre os colchetes."},
        {"tcp://caixa@impressora", "O nome da impressora só pode ter letras sem acento, números, hífens e pontos."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BeepFailure(c.name),
                  std::string("3: Nome de impressora na rede malformado: ") + c.name + ".\n" + c.why);
    }
}

}  // namespace
}  // namespace rq::test
