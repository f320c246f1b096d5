// What the error box says beneath its first line on Linux, each cause made
// real: a terminal node an ordinary user may not write, a pseudo-terminal
// another process holds, a device that is not there, files in folders that
// are not there or not ours. The beep is the failing action; the port
// layer's own code and the system's facts make the text.

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "beep_failure.h"
#include "port/in_out_error.h"
#include "port_help/port_access_linux.h"
#include "port_help/port_diagnosis.h"
#include "name_server.h"
#include "network_causes.h"
#include "serial_lock_folder.h"
#include "targets.h"

namespace rq::test {
namespace {

const PortLookup twoPorts = [] {
    return std::vector<PresentPort>{{"/dev/ttyUSB0", "FT232R USB UART (FTDI)", {}},
                                    {"COM1", "/dev/ttyS0, porta serial da placa-mãe", {}}};
};

std::string BeepFailure(const std::string& name) { return rq::test::BeepFailure(name, twoPorts); }

std::string BeepFailureAsNobody(const std::string& name, const std::string& folder = "")
{
    return AnswerFromChild([&] {
        if ((!folder.empty() && chdir(folder.c_str()) != 0) || !BecomeNobody())
            return std::string("cannot become nobody");
        return BeepFailure(name);
    });
}

// Another program that holds path open for writing, and locked, until the
// end of the scope: a child process named name (at most 15 bytes).
class Holder {
public:
    explicit Holder(const std::string& path, const std::string& name = "segura-porta") : name_(name)
    {
        int ready[2];
        int release[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2");
        process_ = fork();
        if (process_ == 0) {
            close(ready[0]);
            close(release[1]);  // or the end of the scope would never reach it
            const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || prctl(PR_SET_NAME, name.c_str()) != 0)
                _exit(1);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char byte = 0;
        const bool holding = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (!holding) {
            close(release_);
            waitpid(process_, nullptr, 0);
            throw std::runtime_error("the holder could not take " + path);
        }
    }
    ~Holder()
    {
        if (release_ >= 0)
            close(release_);
        release_ = -1;
        waitpid(process_, nullptr, 0);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    std::string Says() const { return name_ + " (processo " + std::to_string(process_) + ")"; }
    pid_t Process() const { return process_; }

private:
    std::string name_;
    pid_t process_ = -1;
    int release_ = -1;
};

const std::string notThere =
    "Não existe: confira o nome e se o adaptador está conectado.\n"
    "Portas encontradas: /dev/ttyUSB0, COM1.";

class PortDiagnosisLinux : public ::testing::Test {
protected:
    TempDir dir;
};

std::string JoinTheGroup(const std::string& group)
{
    return "Sem permissão de escrita: entre no grupo " + group + " (sudo adduser $USER " + group +
           "); depois saia e entre de novo na sessão.";
}

// Where the user may not write a port, the advice follows the node's owner,
// group and mode: a group for ports is named, with the command that joins
// it; never a group whose members may do far more than write a port (tty,
// disk, root), nor one that may not write either; another user's
// pseudo-terminal names its owner. Each node is real (root's, a character
// device of /dev/null's numbers, or a pseudo-terminal), tried as nobody.
TEST_F(PortDiagnosisLinux, WriteAccessAdviceFollowsTheNodesOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give nodes to groups and run as another user";
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);  // so that nobody finds the nodes
    const std::string administrator = "Sem permissão de escrita: peça acesso ao administrador do computador.";
    const struct {
        const char* name;
        bool terminal;  // a pseudo-terminal, else a node made here
        const char* group;
        mode_t mode;
        std::string advice;
    } cases[] = {
        {"SerialGroup", false, "dialout", 0660, JoinTheGroup("dialout")},
        {"OtherSerialGroup", false, "uucp", 0660, JoinTheGroup("uucp")},
        {"PrinterGroup", false, "lp", 0660, JoinTheGroup("lp")},
        {"GroupThatMayNotWriteEither", false, "dialout", 0640, administrator},
        {"TerminalsGroup", false, "tty", 0660, administrator},
        {"DisksGroup", false, "disk", 0660, administrator},
        {"RootsGroup", false, "root", 0660, administrator},
        {"PseudoTerminalOfAnotherUser", true, "tty", 0620,
         "Sem permissão de escrita: o pseudoterminal pertence ao usuário root; inicie o rq4700-sim com o seu "
         "usuário."},
        {"PseudoTerminalOfASerialGroup", true, "dialout", 0660, JoinTheGroup("dialout")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const group* owners = getgrnam(c.group);
        ASSERT_NE(owners, nullptr) << "no group " << c.group << " on this system";
        PseudoTerminal terminal;
        const std::string node = c.terminal ? terminal.DeviceName() : dir / c.name;
        if (!c.terminal) {
            ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
        }
        ASSERT_EQ(chown(node.c_str(), 0, owners->gr_gid), 0);
        ASSERT_EQ(chmod(node.c_str(), c.mode), 0);
        EXPECT_EQ(BeepFailureAsNobody(node), "5: Dispositivo " + node + ".\n" + c.advice);
        EXPECT_EQ(terminal.Take(), "");
    }
}

// A name server that never answers: the lookup gives up at the time limit,
// and the box says the name server did not answer.
TEST(PortDiagnosisNetworkLinux, NameServerThatNeverAnswers)
{
    const std::string answer = AnswerWithSilentNameServer(
        "", 30, [] {
            const ShortNetworkLimit limit;
            return rq::test::BeepFailure(silentServerName, twoPorts);
        });
    if (answer.rfind(noNamespace, 0) == 0)
        GTEST_SKIP() << answer;
    EXPECT_EQ(answer, "11002: " + SilentServerDetail());
}

TEST(PortGroups, AreTheGroupsMeantForPortsAlone)
{
    const struct {
        const char* group;
        bool forPorts;
    } cases[] = {
        {"dialout", true}, {"uucp", true}, {"lp", true},     {"tty", false},   {"root", false},
        {"disk", false},   {"kmem", false}, {"video", false}, {"Dialout", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPortGroup(c.group), c.forPorts) << c.group;
}

TEST_F(PortDiagnosisLinux, PseudoTerminalAnotherProgramHoldsNamesItsHolder)
{
    PseudoTerminal terminal;
    const std::string node = terminal.DeviceName();
    const std::string link = dir / "impressora";
    ASSERT_EQ(symlink(node.c_str(), link.c_str()), 0);
    const Holder holder(node);
    const std::string held =
        "Em uso por outro programa: " + holder.Says() + ". Feche-o e tente de novo.";
    EXPECT_EQ(BeepFailure(node), "5: Dispositivo " + node + ".\n" + held);
    EXPECT_EQ(BeepFailure(link), "5: Dispositivo " + link + ", que aponta para " + node + ".\n" + held);
    EXPECT_EQ(terminal.Take(), "") << "nothing may reach a port that is in use";
}

// A process's name is text from outside: a right-to-left override in it
// shows as an escape, and cannot turn the process number around.
TEST_F(PortDiagnosisLinux, HolderWhoseNameWouldReorderTheLineShowsAsEscapes)
{
    PseudoTerminal terminal;
    const std::string node = terminal.DeviceName();
    const Holder holder(node, "\xE2\x80\xAE" "abc.exe");
    EXPECT_EQ(BeepFailure(node), "5: Dispositivo " + node + ".\nEm uso por outro programa: \\u202Eabc.exe (processo " +
                                     std::to_string(holder.Process()) + "). Feche-o e tente de novo.");
}

// Another user's descriptors cannot be read, but /proc/locks names every
// lock's holder.
TEST_F(PortDiagnosisLinux, ProgramOfAnotherUserIsFoundByItsLock)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to hold the port as one user and look as another";
    PseudoTerminal terminal;
    const std::string node = terminal.DeviceName();
    ASSERT_EQ(chmod(node.c_str(), 0666), 0);
    const Holder holder(node);
    EXPECT_EQ(BeepFailureAsNobody(node), "5: Dispositivo " + node + ".\nEm uso por outro programa: " +
                                             holder.Says() + ". Feche-o e tente de novo.");
}

// A serial tool's lock file, in a lock folder of the test's own, names a
// process that has nothing open: the detail names the file and the process.
TEST_F(PortDiagnosisLinux, LineWithALiveLockFileNamesTheFileAndItsProcess)
{
    PseudoTerminal terminal;
    const std::string node = terminal.DeviceName();
    const TempDir locks;
    rq::os::SetSerialLockFolder(locks.Path().c_str());
    const std::string lock = locks / ("LCK.." + node.substr(node.rfind('/') + 1));
    const std::string elsewhere = dir / "elsewhere";
    WriteFile(elsewhere, "");
    const Holder holder(elsewhere);
    WriteFile(lock, std::to_string(holder.Process()) + "\n");
    const std::string detail = BeepFailure(node);
    rq::os::SetSerialLockFolder(nullptr);
    EXPECT_EQ(detail, "5: Dispositivo " + node + ".\nEm uso por outro programa: " + holder.Says() +
                          ", pelo arquivo de bloqueio " + lock + ". Feche-o e tente de novo.");
}

TEST_F(PortDiagnosisLinux, MissingDeviceListsThePortsPresent)
{
    EXPECT_EQ(BeepFailure("/dev/rq4700-ausente"), "2: Dispositivo /dev/rq4700-ausente.\n" + notThere);
    EXPECT_EQ(BeepFailure("/dev/rq4700-ausente/lp0"),
              "3: Dispositivo /dev/rq4700-ausente/lp0.\nA pasta /dev/rq4700-ausente não existe.\n"
              "Portas encontradas: /dev/ttyUSB0, COM1.");
}

// Nothing is created in /dev or below: a name that a link takes there is
// told so, and one spelt another way is the device it names, nothing it
// "leads to".
TEST_F(PortDiagnosisLinux, NamesThatLeadIntoDevAreToldWhy)
{
    ASSERT_EQ(symlink("/dev", (dir / "lnk").c_str()), 0);
    const std::string missing = "rq4700-ausente-" + std::to_string(getpid());
    EXPECT_EQ(BeepFailure(dir / "lnk/" + missing),
              "2: Dispositivo " + dir / "lnk/" + missing + ", que aponta para /dev/" + missing + ".\n/dev/" + missing +
                  " não existe, e nada é criado em /dev, a pasta dos dispositivos: confira o nome, ou digite um "
                  "arquivo fora de /dev.\nPortas encontradas: /dev/ttyUSB0, COM1.");
    EXPECT_EQ(BeepFailure("//dev/" + missing), "2: Dispositivo /dev/" + missing + ".\n" + notThere);
    EXPECT_EQ(BeepFailure("/dev/./" + missing), "2: Dispositivo /dev/" + missing + ".\n" + notThere);
    EXPECT_FALSE(Exists("/dev/" + missing)) << "a file was made in /dev";
}

TEST_F(PortDiagnosisLinux, FileInAMissingFolderGivesItsFullPath)
{
    const std::string expected =
        "3: Arquivo " + dir / "falta/recibo.bin" + ".\nA pasta " + dir / "falta" + " não existe.";
    EXPECT_EQ(BeepFailure(dir / "falta/recibo.bin"), expected);
    EXPECT_EQ(AnswerFromChild([&] {
                  return chdir(dir.Path().c_str()) == 0 ? BeepFailure("./falta/../falta/recibo.bin")
                                                        : "no folder";
              }),
              expected)
        << "a name relative to the working folder";

    WriteFile(dir / "recibo.bin", "");
    EXPECT_EQ(BeepFailure(dir / "recibo.bin/x"),
              "3: Arquivo " + dir / "recibo.bin/x" + ".\n" + dir / "recibo.bin" + " não é uma pasta.");
}

TEST_F(PortDiagnosisLinux, FileInAFolderTheUserMayNotWriteNamesTheFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as another user";
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    EXPECT_EQ(BeepFailureAsNobody("recibo.bin", dir.Path()),
              "5: Arquivo " + dir / "recibo.bin" + ".\nSem permissão de escrita na pasta " + dir.Path() +
                  ".");
}

TEST_F(PortDiagnosisLinux, FileAnotherProgramWritesNamesIt)
{
    const std::string path = dir / "recibo.bin";
    WriteFile(path, "do outro programa");
    const Holder holder(path);
    EXPECT_EQ(BeepFailure(path), "32: Arquivo " + path + ".\nOutro programa escreve neste arquivo: " +
                                     holder.Says() + ". Feche-o e tente de novo.");
    EXPECT_EQ(ReadFile(path), "do outro programa");
}

TEST_F(PortDiagnosisLinux, FolderAndPipeWithoutReader)
{
    EXPECT_EQ(BeepFailure(dir.Path()),
              "5: Pasta " + dir.Path() + ".\nÉ uma pasta: digite o nome de uma porta ou de um arquivo.");
    const std::string fifo = dir / "fila";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(BeepFailure(fifo), "233: Arquivo " + fifo +
                                     ".\nUm pipe nomeado (FIFO) que ninguém está lendo.\n"
                                     "Inicie antes o programa que lê.");
}

TEST(PortNameHintLinux, SaysTheDeviceAComOrLptNameReaches)
{
    const struct {
        const char* name;
        const char* hint;
    } cases[] = {
        {"COM1", "COM1\ncorresponde a /dev/ttyS0 neste sistema"},
        {"com9", "com9\ncorresponde a /dev/ttyS8 neste sistema"},
        {"LPT1", "LPT1\ncorresponde a /dev/lp0 neste sistema"},
        {"COM10", "COM10"},
        {"COM1 ", "COM1 "},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortNameHint(ReadPortName(c.name)), c.hint) << '"' << c.name << '"';
}

}  // namespace
}  // namespace rq::test
