// The detail lines of the error box from the facts a system gathered, the
// same texts in both windows and tested in both builds. The facts here are
// written out by hand; the systems' gathering is tested on real targets
// beside each window's tests.

#include <gtest/gtest.h>

#include "port_help/port_diagnosis.h"

namespace rq {
namespace {

using Target = PortFacts::Target;

PortFacts Device(const char* typed, const char* opened, bool exists)
{
    PortFacts facts;
    facts.target = Target::Device;
    facts.typed = typed;
    facts.opened = opened;
    facts.exists = exists;
    return facts;
}

// A name the system hands on as another, and the device it reaches.
PortFacts Mapped(const char* typed, const char* reaches, bool exists)
{
    PortFacts facts = Device(typed, typed, exists);
    facts.reaches = reaches;
    return facts;
}

PortFacts File(const char* typed, const char* opened, bool exists)
{
    PortFacts facts = Device(typed, opened, exists);
    facts.target = Target::File;
    return facts;
}

template <typename Change>
PortFacts With(PortFacts facts, Change change)
{
    change(facts);
    return facts;
}

const std::vector<PresentPort> twoPorts = {{"/dev/ttyUSB0", "FT232R USB UART (FTDI)", {}},
                                           {"COM1", "/dev/ttyS0, porta serial da placa-mãe", {}}};

struct DiagnosisCase {
    const char* name;
    int code;
    PortFacts facts;
    const char* text;
};

const DiagnosisCase diagnosisCases[] = {
    {"ComNameWithoutHardware", 2,
     With(Mapped("COM1", "/dev/ttyS0", true), [](PortFacts& f) { f.present = twoPorts; }),
     "COM1 leva a /dev/ttyS0 neste sistema.\n"
     "O dispositivo existe, mas não há porta por trás dele (hardware ausente).\n"
     "Portas presentes: /dev/ttyUSB0, COM1."},
    {"MissingAdapterAndNoPorts", 2, Device("/dev/ttyUSB0", "/dev/ttyUSB0", false),
     "Dispositivo /dev/ttyUSB0.\n"
     "Não existe: confira o nome e se o adaptador está conectado.\n"
     "Nenhuma porta encontrada neste computador."},
    {"ManyPortsArePartlyNamed", 2,
     With(Device("/dev/ttyUSB9", "/dev/ttyUSB9", false),
          [](PortFacts& f) {
              for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
                  f.present.push_back({name, "", {}});
          }),
     "Dispositivo /dev/ttyUSB9.\n"
     "Não existe: confira o nome e se o adaptador está conectado.\n"
     "Portas presentes: a, b, c, d, e, f, g, h, …"},
    {"PrinterFolderMissing", 3,
     With(Device("/dev/usb/lp0", "/dev/usb/lp0", false),
          [](PortFacts& f) {
              f.brokenFolder = "/dev/usb";
              f.present = {twoPorts[1]};
          }),
     "Dispositivo /dev/usb/lp0.\nA pasta /dev/usb não existe.\nPortas presentes: COM1."},
    {"FileInMissingFolder", 3,
     With(File("falta/recibo.bin", "/home/loja/falta/recibo.bin", false),
          [](PortFacts& f) { f.brokenFolder = "/home/loja/falta"; }),
     "Arquivo /home/loja/falta/recibo.bin.\nA pasta /home/loja/falta não existe."},
    {"FileUnderAFile", 3,
     With(File("recibo.bin/x", "/home/loja/recibo.bin/x", false),
          [](PortFacts& f) {
              f.brokenFolder = "/home/loja/recibo.bin";
              f.brokenIsFile = true;
          }),
     "Arquivo /home/loja/recibo.bin/x.\n/home/loja/recibo.bin não é uma pasta."},
    {"NameTooLong", 3,
     With(File("", "/x", false), [](PortFacts& f) {
         f.typed = std::string(260, 'x');
         f.tooLong = "259 bytes";
     }),
     "Arquivo /x.\nO nome tem mais de 259 bytes."},
    {"NoWriteAccessAndTheGroupToJoin", 5,
     With(Mapped("LPT1", "/dev/lp0", true), [](PortFacts& f) { f.access = {false, "lp"}; }),
     "LPT1 leva a /dev/lp0 neste sistema.\n"
     "Sem permissão de escrita: entre no grupo lp (sudo adduser $USER lp) e abra a sessão de novo."},
    {"NoWriteAccessNoGroupHelps", 5,
     With(File("/etc/recibo", "/etc/recibo", true), [](PortFacts& f) { f.access = {false, ""}; }),
     "Arquivo /etc/recibo.\nSem permissão de escrita: peça acesso ao administrador do computador."},
    {"NoWriteAccessToTheFolder", 5,
     With(File("recibo.bin", "/srv/recibo.bin", false),
          [](PortFacts& f) {
              f.parentFolder = "/srv";
              f.access = {false, ""};
          }),
     "Arquivo /srv/recibo.bin.\nSem permissão de escrita na pasta /srv."},
    {"HeldByAnotherProgram", 5,
     With(Device("/dev/ttyUSB0", "/dev/ttyUSB0", true),
          [](PortFacts& f) { f.holders = {{"minicom", 4242}}; }),
     "Dispositivo /dev/ttyUSB0.\n"
     "Em uso por outro programa: minicom (processo 4242). Feche-o e tente de novo."},
    {"HeldByTwoPrograms", 5,
     With(Device("/dev/ttyUSB0", "/dev/ttyUSB0", true),
          [](PortFacts& f) { f.holders = {{"ModemManager", 612}, {"cat", 7001}}; }),
     "Dispositivo /dev/ttyUSB0.\n"
     "Em uso por outros programas: ModemManager (processo 612), cat (processo 7001). "
     "Feche-os e tente de novo."},
    {"ClaimedByALockFile", 5,
     With(Device("/dev/ttyUSB0", "/dev/ttyUSB0", true),
          [](PortFacts& f) {
              f.lockFile = "/var/lock/LCK..ttyUSB0";
              f.lockHolder = {"minicom", 4242};
          }),
     "Dispositivo /dev/ttyUSB0.\n"
     "Em uso por outro programa: minicom (processo 4242), pelo arquivo de bloqueio /var/lock/LCK..ttyUSB0. "
     "Feche-o e tente de novo."},
    {"ReachedThroughALink", 5,
     With(Device("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0",
                 "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0", true),
          [](PortFacts& f) { f.leadsTo = "/dev/ttyUSB0"; }),
     "Dispositivo /dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0, que leva a /dev/ttyUSB0.\n"
     "Talvez outro programa esteja usando a porta: feche-o e tente de novo."},
    {"AFolder", 5, With(File("/tmp", "/tmp", true), [](PortFacts& f) { f.folder = true; }),
     "Pasta /tmp.\nÉ uma pasta: digite o nome de uma porta ou de um arquivo."},
    {"FileLockedByAnotherProgram", 32,
     With(File("recibo.bin", "/home/loja/recibo.bin", true),
          [](PortFacts& f) { f.holders = {{"tail", 99}}; }),
     "Arquivo /home/loja/recibo.bin.\n"
     "Outro programa escreve neste arquivo: tail (processo 99). Feche-o e tente de novo."},
    {"EmptyFieldWithoutStandardOutput", 105,
     With(PortFacts(), [](PortFacts& f) { f.target = Target::StandardOutput; }),
     "Campo vazio: a saída padrão do programa.\n"
     "O programa não tem saída padrão: digite o nome da porta."},
    {"ADisk", 105, Device("/dev/sda", "/dev/sda", true),
     "Dispositivo /dev/sda.\nNão é porta nem arquivo comum (um disco?): digite o nome da porta."},
    {"PipeWithoutReader", 233, File("fila", "/tmp/fila", true),
     "Arquivo /tmp/fila.\nNinguém lê esse pipe: inicie antes o programa que lê."},
    {"LineHungUp", 1117, Device("/dev/ttyACM0", "/dev/ttyACM0", true),
     "Dispositivo /dev/ttyACM0.\n"
     "A porta acusou erro de entrada e saída: confira o cabo e se a impressora está ligada."},
    {"FullDevice", 101, Device("/dev/full", "/dev/full", true),
     "Dispositivo /dev/full.\nNão há espaço no disco ou no dispositivo."},
    {"WindowsLongComName", 2, Mapped("COM10", "\\\\.\\COM10", false),
     "COM10 leva a \\\\.\\COM10 neste sistema.\n"
     "Não existe: confira o nome e se o adaptador está conectado.\n"
     "Nenhuma porta encontrada neste computador."},
    {"WindowsPortInUse", 5, Mapped("COM3", "\\Device\\VCP0", true),
     "COM3 leva a \\Device\\VCP0 neste sistema.\n"
     "Talvez outro programa esteja usando a porta: feche-o e tente de novo."},
    {"WindowsNameTooLong", 3,
     With(File("", "C:\\loja\\x", false), [](PortFacts& f) {
         f.typed = std::string(260, 'x');
         f.tooLong = "259 caracteres";
     }),
     "Arquivo C:\\loja\\x.\nO nome tem mais de 259 caracteres."},
    {"WindowsNameWithAForbiddenCharacter", 123, File("caixa?.bin", "C:\\loja\\caixa?.bin", false),
     "Arquivo C:\\loja\\caixa?.bin.\n"
     "O nome tem um caractere que o Windows não aceita (? * | \" < > ou um caractere de controle): "
     "digite-o sem ele."},
    {"WindowsPipeWithoutAFreeInstance", 231, Device("\\\\.\\pipe\\caixa", "\\\\.\\pipe\\caixa", false),
     "Dispositivo \\\\.\\pipe\\caixa.\n"
     "O pipe está ocupado com outro programa: tente de novo quando ele o liberar."},
    {"WindowsPipeWhoseReaderHasGone", 232, Device("\\\\.\\pipe\\caixa", "\\\\.\\pipe\\caixa", true),
     "Dispositivo \\\\.\\pipe\\caixa.\nO programa que lia o pipe terminou."},
    {"WindowsWriteTimeOut", 1121, Mapped("COM7", "\\Device\\VCP0", true),
     "COM7 leva a \\Device\\VCP0 neste sistema.\n"
     "A porta não aceitou os dados a tempo: confira o cabo, se a impressora está ligada e com papel e o "
     "controle de fluxo da porta."},
    {"CodeWithNothingToAdd", 87, File("x", "/tmp/x", true), "Arquivo /tmp/x."},
};

void PrintTo(const DiagnosisCase& c, std::ostream* out) { *out << c.name; }

class DiagnosisTextTest : public ::testing::TestWithParam<DiagnosisCase> {};

TEST_P(DiagnosisTextTest, SaysWhereTheNameLedAndWhy)
{
    EXPECT_EQ(DiagnosisText(GetParam().code, GetParam().facts), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Causes, DiagnosisTextTest, ::testing::ValuesIn(diagnosisCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(PortNameHint, IsTheWholeNameOrTheEmptyField)
{
    const std::string long_name = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP45-if00-port0";
    EXPECT_EQ(PortNameHint(ReadPortName(long_name)), long_name);
    EXPECT_EQ(PortNameHint(ReadPortName("recibo.bin")), "recibo.bin");
    EXPECT_EQ(PortNameHint(ReadPortName("")), "Campo vazio: a saída padrão do programa");
}

}  // namespace
}  // namespace rq
