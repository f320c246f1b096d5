/* The floor of the start-up benchmark: the least a C program does to send a
 * printer action, so that what rq4700-enviar takes above it is its own.
 *
 *   floor_send version                   a line on standard output
 *   floor_send file PATH HEX...          open (create or empty), one write per statement, close
 *   floor_send tcp ADDRESS PORT HEX...   connect, one send per statement, end, read to the end, close
 *
 * Each HEX word is one statement, two hex digits a byte ("1B 07", "1b07").
 * Exits 0 when every byte went out, 1 otherwise. */

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* The bytes of one HEX word, into bytes (room for size); their count, or -1. */
static long Bytes(const char* hex, unsigned char* bytes, size_t size)
{
    size_t count = 0;
    int high = -1;
    for (; *hex != '\0'; ++hex) {
        const int digit = Digit(*hex);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            if (count == size)
                return -1;
            bytes[count++] = (unsigned char)(high * 16 + digit);
            high = -1;
        }
    }
    return (long)count;
}

/* Writes every statement to fd (send with flags on a socket, write on a file). */
static int SendAll(int fd, int isSocket, char** statements, int count)
{
    unsigned char bytes[4096];
    for (int i = 0; i < count; ++i) {
        const long length = Bytes(statements[i], bytes, sizeof bytes);
        if (length < 0)
            return 0;
        const ssize_t sent =
            isSocket ? send(fd, bytes, (size_t)length, MSG_NOSIGNAL) : write(fd, bytes, (size_t)length);
        if (sent != length)
            return 0;
    }
    return 1;
}

static int ToFile(const char* path, char** statements, int count)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return 1;
    const int sent = SendAll(fd, 0, statements, count);
    return close(fd) == 0 && sent ? 0 : 1;
}

static int ToNetwork(const char* address, const char* port, char** statements, int count)
{
    struct sockaddr_in peer;
    memset(&peer, 0, sizeof peer);
    peer.sin_family = AF_INET;
    peer.sin_port = htons((unsigned short)atoi(port));
    if (inet_pton(AF_INET, address, &peer.sin_addr) != 1)
        return 1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return 1;
    const int on = 1;
    int sent = setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
               connect(fd, (const struct sockaddr*)&peer, sizeof peer) == 0 && SendAll(fd, 1, statements, count) &&
               shutdown(fd, SHUT_WR) == 0;
    char reply[512];
    ssize_t got = 1;
    while (sent && got > 0)
        got = recv(fd, reply, sizeof reply, 0);
    sent = sent && got == 0;
    return close(fd) == 0 && sent ? 0 : 1;
}

int main(int argc, char* argv[])
{
    if (argc == 2 && strcmp(argv[1], "version") == 0) {
        static const char line[] = "floor_send 1\n";
        return write(STDOUT_FILENO, line, sizeof line - 1) == sizeof line - 1 ? 0 : 1;
    }
    if (argc >= 3 && strcmp(argv[1], "file") == 0)
        return ToFile(argv[2], argv + 3, argc - 3);
    if (argc >= 4 && strcmp(argv[1], "tcp") == 0)
        return ToNetwork(argv[2], argv[3], argv + 4, argc - 4);
    return 2;
}
