// Runs one fuzz target on one stored input, so that a test can measure what
// that input alone costs: prints the process's peak resident memory in kB.
// (A parent's rusage would count the parent's own pages, which a spawned
// child carries until its exec.)
//   fuzz_replay_one TARGET FILE

#include "fuzz/targets/FuzzTargets.h"

#include <QFile>

#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its caches for the life of the process: not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_replay_one TARGET FILE\n");
        return 2;
    }
    fuzz::Initialize(&argc, &argv);
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const QByteArray bytes = f.readAll();
    for (const fuzz::Target& target : fuzz::AllTargets()) {
        if (std::strcmp(target.name, argv[1]) == 0) {
            target.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            QFile status("/proc/self/status");
            if (!status.open(QIODevice::ReadOnly))
                return 2;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    std::printf("peak-kb %s\n", line.mid(6).trimmed().split(' ').value(0).constData());
            return 0;
        }
    }
    std::fprintf(stderr, "no target %s\n", argv[1]);
    return 2;
}
