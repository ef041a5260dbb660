/*
 * Turns three signals into a Qt signal through a pipe. The handler writes the signal's number to
 * one end, and a notifier on the other wakes readPipe() in the event loop. The write end sits in a
 * file-wide variable, as a handler gets no object, and -1 there means that no instance is
 * installed.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> Handled{SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t writeEnd = -1;
struct sigaction previous[Handled.size()];

void onSignal(int number)
{
    // write() may change errno under the code that the signal interrupted.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds a signal the loop will read.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (writeEnd != -1 || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Termination signals end the program without keeping its state");
        return;
    }
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Handled.size(); ++i) {
        ::sigaction(Handled[i], nullptr, &previous[i]);
        // Started to outlive its terminal (nohup) or in the background of a script: so be it.
        if (previous[i].sa_handler != SIG_IGN)
            ::sigaction(Handled[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    // An instance that installed nothing must leave the handlers and the pipe of another alone.
    if (!m_notifier)
        return;
    for (size_t i = 0; i < Handled.size(); ++i)
        ::sigaction(Handled[i], &previous[i], nullptr);
    writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t n = 0;
    int first = 0;
    // Empties the pipe, so signals that came together give one received() with the first: 2 then
    // 15 emits 2. As the pipe is non-blocking, read() fails once it is empty and the loop ends.
    while ((n = ::read(m_pipe[0], bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0 && first == 0)
            first = bytes[0];
    }
    if (first != 0)
        emit received(first);
}
