// tovak-jetread: reads one table of an Access file for TOVAK, in a process of its own with
// limits on its time and memory, so that a damaged file that crashes libmdb or makes it loop
// ends this process, never the program that asked.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "jet/jetlibmdb.h"
#include "jet/jetprotocol.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

void limitThisProcess()
{
#ifdef Q_OS_UNIX
    const rlimit cpu{rlim_t(tovak::kJetReaderSeconds), rlim_t(tovak::kJetReaderSeconds)};
    const rlimit memory{rlim_t(tovak::kJetReaderMemory), rlim_t(tovak::kJetReaderMemory)};
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CPU, &cpu);
    // AddressSanitizer's shadow memory is address space beyond any such limit; a sanitizer
    // build keeps the processor limit and the program's clock.
    if (!kAddressSanitizer)
        setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_CORE, &noCore);
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
    limitThisProcess();
    QCoreApplication app(argc, argv);
    if (argc > 1) {
        std::fputs(
            "tovak-jetread reads the request of TOVAK on its standard input; it takes no "
            "arguments.\n",
            stderr);
        return 2;
    }
    QFile in;
    QFile out;
#ifdef Q_OS_UNIX
    // libmdb prints its warnings where it likes: the answer goes to the original standard
    // output alone, and everything else that writes there to standard error.
    const int answer = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (answer < 0 || !out.open(answer, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return 1;
#else
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
#endif
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    tovak::JetRequest request;
    if (!tovak::DecodeJetRequest(in.readAll(), &request)) {
        std::fputs("tovak-jetread: the request cannot be read\n", stderr);
        return 2;
    }
    const tovak::JetRead read = tovak::ReadJetTableWithLibmdb(
        request.path, request.bytes, request.name, request.table, request.columns);
    const QByteArray data = tovak::EncodeJetAnswer(read);
    return out.write(data) == data.size() && out.flush() ? 0 : 1;
}
