// Drawing-exchange files of a million entities and hostile ones: how long
// each takes to become a metafile picture (or be refused) and the peak
// memory of the process that does it, each case in a process of its own.
//   bench_dxf

#include "BenchSupport.h"

#include "platform/image/CMetafileImage.h"
#include "platform/image/DxfPicture.h"

#include <QGuiApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// Builds drawing-exchange text in memory from code and value pairs and times its conversion, case
// by case. Small helpers nest strings into entities, blocks and whole files, and the generators
// multiply them into large or explosive drawings. The main loop forks a child for each case. The
// child makes the text, converts it and prints the first part of a table row; the parent waits,
// then finishes that row with peak memory and outcome.
std::string G(int code, const std::string& value)
{
    return std::to_string(code) + "\n" + value + "\n";
}

std::string Line(int x0, int y0, int x1, int y1)
{
    return G(0, "LINE") + G(8, "0") + G(10, std::to_string(x0)) + G(20, std::to_string(y0)) +
           G(11, std::to_string(x1)) + G(21, std::to_string(y1));
}

// The defaults place the block once; larger counts make one short record stand for cols × rows
// copies spaced one unit apart.
std::string Insert(const std::string& block, int cols = 1, int rows = 1)
{
    return G(0, "INSERT") + G(8, "0") + G(2, block) + G(10, "1") + G(20, "1") + G(70, std::to_string(cols)) +
           G(71, std::to_string(rows)) + G(44, "1") + G(45, "1");
}

std::string Block(const std::string& name, const std::string& body)
{
    return G(0, "BLOCK") + G(8, "0") + G(2, name) + G(70, "0") + G(10, "0") + G(20, "0") + body + G(0, "ENDBLK");
}

std::string File(const std::string& blocks, const std::string& entities)
{
    return G(0, "SECTION") + G(2, "BLOCKS") + blocks + G(0, "ENDSEC") + G(0, "SECTION") + G(2, "ENTITIES") +
           entities + G(0, "ENDSEC") + G(0, "EOF");
}

std::string MillionLines()
{
    std::string body;
    // A line record here takes about 40 bytes, so a million fit in these 48 MiB and the string
    // doesn't regrow.
    body.reserve(size_t(48) << 20);
    for (int i = 0; i < 1000000; ++i)
        body += Line(i % 1000, i / 1000, i % 1000 + 1, i / 1000 + 1);
    return File("", body);
}

std::string MillionCircles()
{
    std::string body;
    // Centres lie 3 apart with radius 1, so neighbours don't touch: i = 2345 gives centre (1035,
    // 6).
    for (int i = 0; i < 1000000; ++i)
        body += G(0, "CIRCLE") + G(8, "0") + G(10, std::to_string(i % 1000 * 3)) + G(20, std::to_string(i / 1000 * 3)) +
                G(40, "1");
    return File("", body);
}

// B0 to B8 each insert the next block ten times and B9 holds ten lines, so a small file describes
// 10^10 lines.
std::string Multiplying()
{
    std::string blocks;
    for (int level = 0; level < 10; ++level) {
        std::string body;
        for (int i = 0; i < 10; ++i)
            body += level < 9 ? Insert("B" + std::to_string(level + 1)) : Line(0, 0, 1, 1);
        blocks += Block("B" + std::to_string(level), body);
    }
    return File(blocks, Insert("B0"));
}

std::string Patterned()
{
    // A hatch of ten thousand pattern lines across a boundary of ten thousand edges.
    std::string body = G(0, "HATCH") + G(8, "0") + G(2, "P") + G(70, "0") + G(91, "1") + G(92, "2") + G(72, "0") +
                       G(73, "1") + G(93, "10000");
    for (int i = 0; i < 10000; ++i) {
        const double t = i * 6.283185307179586 / 10000;
        body += G(10, std::to_string(1000 + 1000 * std::cos(t))) + G(20, std::to_string(1000 + 1000 * std::sin(t)));
    }
    // The offset (-0.14, 0.14) is perpendicular to the 45 degree lines, a spacing of about 0.198;
    // across the circle's diameter of 2000 that gives roughly 10,100 lines.
    body += G(97, "0") + G(75, "0") + G(76, "1") + G(52, "45") + G(41, "1") + G(77, "0") + G(78, "1") + G(53, "45") +
            G(43, "0") + G(44, "0") + G(45, "-0.14") + G(46, "0.14") + G(79, "0");
    return File("", body);
}

struct Case {
    const char* what;
    std::function<std::string()> make;
};

} // namespace

int main(int argc, char** argv)
{
    const Case cases[] = {
        {"a million lines", MillionLines},
        {"a million circles", MillionCircles},
        {"ten blocks each holding the next ten times", Multiplying},
        {"an array of a billion cells", [] { return File(Block("A", Line(0, 0, 1, 1)), Insert("A", 32767, 32767)); }},
        {"a block that holds itself", [] { return File(Block("S", Line(0, 0, 5, 5) + Insert("S")), Insert("S")); }},
        {"a hatch of 10,000 lines across 10,000 edges", Patterned},
    };
    std::printf("load %.1f\n%-46s %9s %9s %10s %s\n", LoadAverage(), "drawing", "file MB", "seconds", "peak MiB",
                "result");
    for (const Case& c : cases) {
        // Unflushed text would be copied into the child by fork and printed twice.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            QGuiApplication app(argc, argv);
            const std::string file = c.make();
            // The clock starts after the text is built, so generation isn't timed, though its
            // memory still counts towards the peak.
            const auto t = std::chrono::steady_clock::now();
            const std::vector<uint8_t> emf = Dxf::ToMetafile(reinterpret_cast<const uint8_t*>(file.data()), file.size());
            CMetafileImage picture;
            const bool ok = !emf.empty() && picture.CreateFromBytes(emf.data(), emf.size());
            const double s = Seconds(t);
            std::printf("%-46s %9.1f %9.2f", c.what, file.size() / 1e6, s);
            std::fflush(stdout);
            // _exit skips the stdio flush, hence the explicit one above; code 3 tells the parent
            // the drawing was refused.
            _exit(ok ? 0 : 3);
        }
        int status = 0;
        rusage usage{};
        // wait4 reports this child's usage alone; ru_maxrss is in KiB on Linux, so dividing by
        // 1024 gives MiB.
        wait4(child, &status, 0, &usage);
        std::printf(" %10.0f %s\n", usage.ru_maxrss / 1024.0,
                    WIFEXITED(status) ? (WEXITSTATUS(status) == 0 ? "picture" : "refused") : "crashed");
    }
    return 0;
}
