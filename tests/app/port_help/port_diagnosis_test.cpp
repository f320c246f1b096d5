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

// A printer on the network, as HOST:PORT, tried at address (none for an
// address of its own).
PortFacts Network(const char* opened, const char* address)
{
    PortFacts facts;
    facts.target = Target::Network;
    facts.typed = std::string("tcp://") + opened;
    facts.opened = opened;
    facts.peerAddress = address;
    return facts;
}

const std::string timedOutCheck =
    "Confira o endereço na página de autoteste da impressora, o cabo, se a impressora está ligada e se nenhum "
    "outro computador está com a única conexão dela.";

// A print queue of CUPS (cups) or of the Windows spooler, named after
// "printer:"; CUPS asked at its usual socket.
PortFacts Queue(const char* name, bool cups)
{
    PortFacts facts;
    facts.target = Target::PrintQueue;
    facts.typed = std::string("printer:") + name;
    facts.opened = name;
    facts.cups = cups;
    if (cups)
        facts.queue.service = "/run/cups/cups.sock";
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
    std::string text;
};

const DiagnosisCase diagnosisCases[] = {
    {"ComNameWithoutHardware", 2,
     With(Mapped("COM1", "/dev/ttyS0", true), [](PortFacts& f) { f.present = twoPorts; }),
     "COM1 corresponde a /dev/ttyS0 neste sistema.\n"
     "O dispositivo existe, mas não há porta por trás dele (hardware ausente).\n"
     "Portas encontradas: /dev/ttyUSB0, COM1."},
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
     "Portas encontradas: a, b, c, d, e, f, g, h, …"},
    {"PrinterFolderMissing", 3,
     With(Device("/dev/usb/lp0", "/dev/usb/lp0", false),
          [](PortFacts& f) {
              f.brokenFolder = "/dev/usb";
              f.present = {twoPorts[1]};
          }),
     "Dispositivo /dev/usb/lp0.\nA pasta /dev/usb não existe.\nPortas encontradas: COM1."},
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
     "LPT1 corresponde a /dev/lp0 neste sistema.\n"
     "Sem permissão de escrita: entre no grupo lp (sudo adduser $USER lp); depois saia e entre de novo na sessão."},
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
     "Dispositivo /dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0, que aponta para /dev/ttyUSB0.\n"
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
     "Nome vazio: a saída padrão do programa.\n"
     "O programa não tem saída padrão: digite o nome da porta."},
    {"ADisk", 105, Device("/dev/sda", "/dev/sda", true),
     "Dispositivo /dev/sda.\nNão é porta nem arquivo comum (um disco?): digite o nome da porta."},
    {"PipeWithoutReader", 233, File("fila", "/tmp/fila", true),
     "Arquivo /tmp/fila.\nUm pipe nomeado (FIFO) que ninguém está lendo.\nInicie antes o programa que lê."},
    {"LineHungUp", 1117, Device("/dev/ttyACM0", "/dev/ttyACM0", true),
     "Dispositivo /dev/ttyACM0.\n"
     "O dispositivo acusou erro de entrada e saída (desconectado durante o envio, a linha caiu).\n"
     "Confira o cabo, o adaptador e a impressora."},
    {"DiskError", 1117, File("recibo.bin", "/mnt/recibo.bin", true),
     "Arquivo /mnt/recibo.bin.\nErro de entrada e saída no disco: confira o disco e o log do sistema."},
    {"DeviceRefusedTheOperation", 87, Device("/dev/rq", "/dev/rq", true),
     "Dispositivo /dev/rq.\n"
     "O dispositivo recusou a operação como inválida (raro: um dispositivo que não é porta de impressora).\n"
     "Confira o nome da porta."},
    {"CodeTheTableDoesNotHave", 9999, File("x", "/tmp/x", true), "Arquivo /tmp/x."},
    // Another user's pseudo-terminal: no group would help.
    {"PseudoTerminalOfAnotherUser", 5,
     With(Device("/dev/pts/3", "/dev/pts/3", true),
          [](PortFacts& f) {
              f.access = {false, ""};
              f.terminalOwner = "maria";
          }),
     "Dispositivo /dev/pts/3.\n"
     "Sem permissão de escrita: o pseudoterminal pertence ao usuário maria; inicie o rq4700-sim com o seu "
     "usuário."},
    // Outside text cannot reorder the line: the override shows as an escape.
    {"HolderWhoseNameReordersText", 5,
     With(Device("/dev/ttyUSB0", "/dev/ttyUSB0", true),
          [](PortFacts& f) { f.holders = {{"\xE2\x80\xAE" "abc.exe", 877}}; }),
     "Dispositivo /dev/ttyUSB0.\n"
     "Em uso por outro programa: \\u202Eabc.exe (processo 877). Feche-o e tente de novo."},
    {"LinkWithALineFeed", 2,
     With(Device("/dev/impressora", "/dev/impressora", false),
          [](PortFacts& f) { f.leadsTo = "/dev/ttyUSB0\nFalso"; }),
     "Dispositivo /dev/impressora, que aponta para /dev/ttyUSB0\\x0AFalso.\n"
     "Não existe: confira o nome e se o adaptador está conectado.\n"
     "Nenhuma porta encontrada neste computador."},
    // A file whose name looks like a port's says which port it meant.
    {"FileNamedLikeAPort", 3,
     With(File("usb/lp0", "/home/loja/usb/lp0", false),
          [](PortFacts& f) {
              f.brokenFolder = "/home/loja/usb";
              f.meantPort = "/dev/usb/lp0";
          }),
     "Arquivo /home/loja/usb/lp0.\nA pasta /home/loja/usb não existe.\nPara a porta, digite /dev/usb/lp0."},
    // A printer on the network: the error table's cause and what to check,
    // where the code has one cause; the step, where it has three.
    {"NetworkRefused", 10061,
     With(Network("127.0.0.1:9101", ""), [](PortFacts& f) { f.peerEvent = PeerEvent::Refused; }),
     "Impressora na rede 127.0.0.1:9101.\n"
     "Ninguém atende nessa porta: algo responde nesse endereço, mas não aceita conexão nessa porta.\n"
     "Confira a porta (9100 na maioria das impressoras) e se a porta RAW está habilitada na configuração de "
     "rede da impressora, e se nenhum outro computador está com a única conexão dela."},
    {"NetworkNameNotFound", 11001,
     With(Network("caixa1:9100", ""), [](PortFacts& f) { f.peerEvent = PeerEvent::NameUnknown; }),
     "Impressora na rede caixa1:9100.\nO nome da impressora não foi encontrado.\n"
     "Confira a grafia, ou use o endereço da página de autoteste da impressora."},
    {"NetworkNoAnswerToTheConnection", 10060,
     With(Network("caixa1:9100", "192.168.0.50"), [](PortFacts& f) { f.peerEvent = PeerEvent::NoAnswer; }),
     "Impressora na rede caixa1:9100, no endereço 192.168.0.50.\n"
     "Ninguém respondeu à conexão em 5 segundos.\n" + timedOutCheck},
    {"NetworkStoppedTaking", 10060,
     With(Network("192.168.0.50:9100", ""), [](PortFacts& f) { f.peerEvent = PeerEvent::StoppedTaking; }),
     "Impressora na rede 192.168.0.50:9100.\n"
     "A impressora parou de receber os dados: nenhum byte aceito em 5 segundos.\n" + timedOutCheck},
    {"NetworkDidNotClose", 10060,
     With(Network("192.168.0.50:9100", ""), [](PortFacts& f) { f.peerEvent = PeerEvent::DidNotClose; }),
     "Impressora na rede 192.168.0.50:9100.\n"
     "A impressora não confirmou em 5 segundos que recebeu tudo (não fechou a conexão).\n" + timedOutCheck},
    {"NetworkMalformedName", 3,
     With(Network("impressora:0", ""), [](PortFacts& f) {
         f.typed = "tcp://impressora:0";
         f.networkFault = NetworkNameFault::PortZero;
     }),
     "Nome de impressora na rede malformado: tcp://impressora:0.\nPorta 0: use 1 a 65535 (9100 na maioria)."},
    // A print queue: the command that frees it, by its name, where the facts
    // have it; what the service says of the printer beneath the cause.
    {"QueueNameMissing", 3, With(Queue("", true), [](PortFacts& f) { f.queueFault = QueueNameFault::Empty; }),
     "Nome de fila de impressão malformado: printer:.\n"
     "Falta o nome da fila depois de \"printer:\": printer:NOME, como o sistema a chama."},
    {"QueueNameWithATab", 3,
     With(Queue("caixa\t", false), [](PortFacts& f) { f.queueFault = QueueNameFault::ControlCharacter; }),
     "Nome de fila de impressão malformado: printer:caixa\\x09.\n"
     "O nome da fila tem um caractere de controle (uma tabulação, uma quebra de linha): digite-o sem ele."},
    {"QueueStoppedWithThePrintersState", 1906,
     With(Queue("caixa", true),
          [](PortFacts& f) {
              f.queue.stateKnown = true;
              f.queue.state.stopped = true;
              f.queue.state.offline = true;
              f.queue.state.paperOut = true;
              f.queue.state.message = "Unable to connect to printer.";
          }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "A fila está parada (cupsdisable): o trabalho só esperaria nela. Para liberá-la: cupsenable caixa.\n"
     "Estado da impressora: fora de linha, sem papel.\n"
     "A fila diz: Unable to connect to printer."},
    {"QueueTakingNoJobs", 1905,
     With(Queue("caixa", true),
          [](PortFacts& f) {
              f.queue.stateKnown = true;
              f.queue.state.accepting = false;
          }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "A fila não aceita trabalhos (cupsreject). Para que volte a aceitar: cupsaccept caixa."},
    {"QueueTakingNoJobsAndStopped", 1905,
     With(Queue("caixa", true),
          [](PortFacts& f) {
              f.queue.stateKnown = true;
              f.queue.state.accepting = false;
              f.queue.state.stopped = true;
          }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "A fila não aceita trabalhos (cupsreject). Para que volte a aceitar: cupsaccept caixa; ela também está "
     "parada: cupsenable caixa."},
    {"CupsNotRunning", 1722, Queue("caixa", true),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "O CUPS não está em execução (nada atende em /run/cups/cups.sock): inicie-o com sudo systemctl start "
     "cups (sem systemd: sudo service cups start)."},
    {"CupsLibraryMissing", 1722,
     With(Queue("caixa", true),
          [](PortFacts& f) {
              f.queue.service.clear();
              f.queue.noLibrary = true;
          }),
     "Fila de impressão caixa, do CUPS.\n"
     "A biblioteca do CUPS (libcups.so.2) não está instalada: sudo apt install libcups2."},
    {"QueueForbidden", 5,
     With(Queue("caixa", true), [](PortFacts& f) { f.queue.message = "Forbidden"; }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "O CUPS não deixa este usuário imprimir nessa fila: peça acesso ao administrador.\n"
     "O CUPS respondeu: Forbidden"},
    {"PrinterForbidden", 5, Queue("Caixa 1", false),
     "Fila de impressão Caixa 1, do Windows.\n"
     "Sem permissão para imprimir nessa impressora: peça acesso ao administrador."},
    // What the service says cannot reorder the line or start another.
    {"QueueWhoseWordsHoldControls", 1906,
     With(Queue("caixa", true),
          [](PortFacts& f) {
              f.queue.stateKnown = true;
              f.queue.state.stopped = true;
              f.queue.state.message = "\xE2\x80\xAE" "abc\nFalso";
          }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "A fila está parada (cupsdisable): o trabalho só esperaria nela. Para liberá-la: cupsenable caixa.\n"
     "A fila diz: \\u202Eabc\\x0AFalso"},
#ifdef _WIN32
    {"WindowsLongComName", 2, Mapped("COM10", "\\\\.\\COM10", false),
     "COM10 corresponde a \\\\.\\COM10 neste sistema.\n"
     "Não existe: confira o nome e se o adaptador está conectado.\n"
     "Nenhuma porta encontrada neste computador."},
    {"WindowsPortInUse", 5, Mapped("COM3", "\\Device\\VCP0", true),
     "COM3 corresponde a \\Device\\VCP0 neste sistema.\n"
     "Talvez outro programa esteja usando a porta: feche-o e tente de novo."},
    {"WindowsNameTooLong", 3,
     With(File("", "C:\\loja\\x", false), [](PortFacts& f) {
         f.typed = std::string(260, 'x');
         f.tooLong = "259 caracteres";
     }),
     "Arquivo C:\\loja\\x.\nO nome tem mais de 259 caracteres."},
    {"WindowsNameWithAForbiddenCharacter", 123, File("caixa?.bin", "C:\\loja\\caixa?.bin", false),
     "Arquivo C:\\loja\\caixa?.bin.\n"
     "O nome tem um caractere que nenhum nome do Windows aceita (? * | \" < > ou um caractere de controle).\n"
     "Digite o nome sem ele."},
    {"WindowsPipeWithoutAFreeInstance", 231, Device("\\\\.\\pipe\\caixa", "\\\\.\\pipe\\caixa", false),
     "Dispositivo \\\\.\\pipe\\caixa.\n"
     "Um pipe nomeado sem instância livre: outro programa o está usando.\n"
     "Tente de novo quando esse programa o liberar."},
    {"WindowsPipeWhoseReaderHasGone", 232, Device("\\\\.\\pipe\\caixa", "\\\\.\\pipe\\caixa", true),
     "Dispositivo \\\\.\\pipe\\caixa.\nUm pipe cujo leitor terminou (ele está sendo fechado).\n"
     "Confira o programa que lê o pipe."},
    {"WindowsWriteTimeOut", 1121, Mapped("COM7", "\\Device\\VCP0", true),
     "COM7 corresponde a \\Device\\VCP0 neste sistema.\n"
     "O tempo-limite de escrita da porta acabou: a impressora não recebeu os dados a tempo.\n"
     "Confira se a impressora está ligada, em linha e com papel, o cabo e o controle de fluxo da porta."},
    // A network share names the server and the share, never "a folder".
    {"WindowsShareNotFound", 3,
     With(File("\\\\servidor\\pasta\\recibo.bin", "\\\\servidor\\pasta\\recibo.bin", false),
          [](PortFacts& f) {
              f.brokenFolder = "\\\\servidor\\pasta";
              f.brokenIsShare = true;
          }),
     "Arquivo \\\\servidor\\pasta\\recibo.bin.\n"
     "O compartilhamento \\\\servidor\\pasta não foi encontrado: confira o nome do servidor e o da pasta "
     "compartilhada, e se este computador está na rede."},
    {"WindowsServerNotFound", 53, File("\\\\servidor\\pasta\\x", "\\\\servidor\\pasta\\x", false),
     "Arquivo \\\\servidor\\pasta\\x.\n"
     "O servidor de um caminho de rede (\\\\servidor\\pasta) não foi encontrado, ou este computador não chega "
     "até ele.\nConfira o nome do servidor, a rede e se o servidor está ligado."},
    // The spooler's refusals: the table's cause and what to check, the
    // printer's state between them.
    {"PrinterNotFoundAndNoneThere", 1801, Queue("Caixa 1", false),
     "Fila de impressão Caixa 1, do Windows.\n"
     "Não há fila com esse nome.\n"
     "Nenhuma fila de impressão neste computador.\n"
     "Confira o nome: a lista do campo da porta (tecla Seta para baixo) e as impressoras nas configurações do "
     "Windows mostram-nas."},
    {"PrinterPaused", 1906,
     With(Queue("Caixa 1", false),
          [](PortFacts& f) {
              f.queue.stateKnown = true;
              f.queue.state.stopped = true;
              f.queue.state.offline = true;
          }),
     "Fila de impressão Caixa 1, do Windows.\n"
     "A impressora está pausada: um trabalho só esperaria na fila dela.\n"
     "Estado da impressora: fora de linha.\n"
     "Retome-a na fila de impressão dela (menu Impressora, desmarque Pausar Impressão)."},
    {"PrinterBeingDeleted", 1905, Queue("Caixa 1", false),
     "Fila de impressão Caixa 1, do Windows.\n"
     "A impressora está sendo excluída e não aceita trabalhos novos.\n"
     "Escolha outra impressora, ou instale-a de novo."},
    {"SpoolerNotRunning", 1722, Queue("Caixa 1", false),
     "Fila de impressão Caixa 1, do Windows.\n"
     "O spooler de impressão do Windows não está em execução.\n"
     "Inicie o serviço Spooler de Impressão (em services.msc, ou como administrador: net start spooler)."},
    {"DriverTakesNoRawData", 1804, Queue("Caixa 1", false),
     "Fila de impressão Caixa 1, do Windows.\n"
     "O driver da impressora não aceita dados brutos (RAW).\n"
     "Instale a impressora com o driver Genérico / Somente Texto."},
#else
    {"FullDevice", 101, Device("/dev/full", "/dev/full", true),
     "Dispositivo /dev/full.\n"
     "Não há espaço no disco ou no sistema de arquivos, ou a cota do usuário acabou.\n"
     "Libere espaço ou escolha outro destino."},
    {"FileTooLarge", 223, File("recibo.bin", "/tmp/recibo.bin", true),
     "Arquivo /tmp/recibo.bin.\n"
     "O arquivo passaria do limite de tamanho do processo (ulimit -f) ou do sistema de arquivos; o programa "
     "continua.\nAumente o limite (ulimit -f) ou escolha outro destino."},
    // CUPS's refusals where the facts add nothing: the table's cause and
    // what to check, CUPS's own words between them.
    {"QueueNotFoundAndTheQueuesPresent", 1801,
     With(Queue("caixa", true),
          [](PortFacts& f) { f.present = {{"printer:cozinha", "", {}}, {"printer:balcao", "", {}}}; }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "Não há fila com esse nome.\n"
     "Filas encontradas: printer:cozinha, printer:balcao.\n"
     "Confira o nome: a lista do campo da porta (tecla Seta para baixo) e o lpstat -p mostram as filas."},
    {"CupsFailedDuringTheJob", 1726,
     With(Queue("caixa", true), [](PortFacts& f) { f.queue.message = "Broken pipe"; }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "O CUPS falhou enquanto recebia o trabalho: parou, ou perdeu a conexão.\n"
     "O CUPS respondeu: Broken pipe\n"
     "Confira se o CUPS continua em execução (systemctl status cups) e tente de novo."},
    {"QueueTakesNoRawData", 1804, Queue("caixa", true),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "A fila não aceita dados brutos: uma fila com um driver que os recusa.\n"
     "Use uma fila bruta, sem driver: lpadmin -p NOME -E -v URI."},
    {"QueueOtherAnswer", 31,
     With(Queue("caixa", true), [](PortFacts& f) { f.queue.message = "Too many jobs"; }),
     "Fila de impressão caixa, do CUPS em /run/cups/cups.sock.\n"
     "Outra falha do sistema.\n"
     "O CUPS respondeu: Too many jobs\n"
     "Veja o log do sistema (journalctl -e)."},
#endif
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
    // Another computer's printer is not asked while the name is typed.
    EXPECT_EQ(PortNameHint(ReadPortName("printer:\\\\servidor\\caixa")),
              "printer:\\\\servidor\\caixa\nfila de impressão \\\\servidor\\caixa");
}

}  // namespace
}  // namespace rq
