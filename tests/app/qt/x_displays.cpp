#include "x_displays.h"

#include <fstream>
#include <sstream>

#include <QProcess>
#include <QStandardPaths>

namespace rq::test {

std::string UnusedXDisplay()
{
    // A local X server listens on /tmp/.X11-unix/X<n>, as a file or in the
    // abstract namespace: both are listed here.
    std::ifstream sockets("/proc/net/unix");
    std::stringstream listing;
    listing << sockets.rdbuf();
    const std::string listed = listing.str();
    for (int number = 55;; ++number) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        if (listed.find(path + "\n") == std::string::npos && !std::ifstream(path))
            return ":" + std::to_string(number);
    }
}

VirtualXServer::VirtualXServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    server_ = std::make_unique<QProcess>();
    server_->setStandardErrorFile(QProcess::nullDevice());
    // Xvfb picks a free display and writes its number on descriptor 1. It
    // must not reset when a client leaves: the next would find it starting
    // over.
    server_->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("640x480x24")});
    QByteArray number;
    while (!number.endsWith('\n') && server_->waitForReadyRead(30000))
        number += server_->readAllStandardOutput();
    if (number.endsWith('\n'))
        display_ = ":" + number.trimmed().toStdString();
}

VirtualXServer::~VirtualXServer()
{
    if (server_ && server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(10000)) {
            server_->kill();
            server_->waitForFinished(-1);
        }
    }
}

}  // namespace rq::test
