/*
 * Checks a QR encoder's result from two sides. ParseQRDataStream unpacks the data bits back into
 * segments and bytes without looking at the modules, while WriteQRPng draws the modules and
 * DecodeWithZbar has an outside program read that image. A test can compare both results with the
 * text it encoded.
 */
#include "QRTestSupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Reads big-endian bit fields, highest bit of each byte first. A read that would pass the end
// fails without moving or touching the value. Bit 10, for example, is in byte 1 at shift 5.
class BitReader {
public:
    BitReader(const BYTE* data, int bits) : m_data(data), m_bits(bits) {}
    bool Read(int count, unsigned& value)
    {
        if (m_pos + count > m_bits)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++m_pos)
            value = (value << 1) | ((m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1);
        return true;
    }
    bool AtEnd() const { return m_pos == m_bits; }

private:
    const BYTE* m_data;
    int m_bits;
    int m_pos = 0;
};

// A character's index is its alphanumeric code, from '0' = 0 and 'A' = 10 to ':' = 44, so the
// order must not change.
const char kAlnumChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

} // namespace

bool ParseQRDataStream(const CQRCodeEncoder& enc, std::vector<QRSegment>& segments, std::string& bytes)
{
    segments.clear();
    bytes.clear();
    // Count fields widen at versions 10 and 27. The columns below follow m: numeric, alphanumeric,
    // byte, Kanji.
    const int group = enc.m_nVersion <= 9 ? 0 : enc.m_nVersion <= 26 ? 1 : 2;
    static const int countBits[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
    BitReader in(enc.m_dataCodewords, enc.m_nDataBits);
    // The bits must end exactly after a segment: a terminator (mode 0) or a leftover of under four
    // bits is refused. Zero bits parse as no segments.
    while (!in.AtEnd()) {
        unsigned mode = 0, count = 0, v = 0;
        if (!in.Read(4, mode))
            return false;
        int m = mode == 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : mode == 8 ? 3 : -1;
        if (m < 0 || !in.Read(countBits[group][m], count) || count == 0)
            return false;
        // Added before its characters are read, so after a false return the outputs may hold a
        // partial result.
        segments.push_back({"NABK"[m], int(count)});
        switch (m) {
        case 0:
            for (unsigned i = 0; i < count; i += 3) {
                unsigned n = count - i < 3 ? count - i : 3;
                // Three digits take 10 bits, two take 7 and one takes 4, so 8 digits use 10 + 10 +
                // 7.
                if (!in.Read(n == 3 ? 10 : n == 2 ? 7 : 4, v))
                    return false;
                std::string digits = std::to_string(v);
                // Ten bits reach 1023, so a value with more digits than its group is malformed.
                if (digits.size() > n)
                    return false;
                // Restores leading zeros: 7 in a group of three becomes "007".
                bytes += std::string(n - digits.size(), '0') + digits;
            }
            break;
        case 1:
            for (unsigned i = 0; i < count; i += 2) {
                if (count - i >= 2) {
                    // A pair is first * 45 + second, so 461 gives 10 and 11, "AB". Eleven bits
                    // reach 2047, past the largest pair, 2024.
                    if (!in.Read(11, v) || v >= 45 * 45)
                        return false;
                    bytes += kAlnumChars[v / 45];
                    bytes += kAlnumChars[v % 45];
                } else {
                    if (!in.Read(6, v) || v >= 45)
                        return false;
                    bytes += kAlnumChars[v];
                }
            }
            break;
        case 2:
            for (unsigned i = 0; i < count; ++i) {
                if (!in.Read(8, v))
                    return false;
                bytes += char(v);
            }
            break;
        case 3:
            for (unsigned i = 0; i < count; ++i) {
                if (!in.Read(13, v))
                    return false;
                // Undoes the packing of Shift JIS pairs, high part * 0xC0 + low part, over two
                // ranges. 0 becomes 0x8140; 5952 gives 0x1F00, the start of the second range, and
                // becomes 0xE040.
                unsigned code = ((v / 0xC0) << 8) | (v % 0xC0);
                code += code < 0x1F00 ? 0x8140 : 0xC140;
                bytes += char(code >> 8);
                bytes += char(code & 0xFF);
            }
            break;
        }
    }
    return true;
}

std::string SegmentsToString(const std::vector<QRSegment>& segments)
{
    std::string s;
    for (const QRSegment& seg : segments) {
        if (!s.empty())
            s += ' ';
        s += seg.mode + std::to_string(seg.count);
    }
    return s;
}

bool WriteQRPng(const CQRCodeEncoder& enc, const QString& path)
{
    const int scale = 4;
    const int quiet = 4;
    const int size = enc.m_nSymbolSize;
    // A symbol of 21 modules gives (21 + 8) * 4 = 116 pixels a side. The white fill supplies the
    // quiet zone.
    const int side = (size + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < size; ++y) {
        for (int dy = 0; dy < scale; ++dy) {
            uchar* line = image.scanLine((y + quiet) * scale + dy);
            for (int x = 0; x < size; ++x)
                if (enc.m_modules[x][y])
                    for (int dx = 0; dx < scale; ++dx)
                        line[(x + quiet) * scale + dx] = 0;
        }
    }
    return image.save(path, "PNG");
}

std::string DecodeWithZbar(const QString& path)
{
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty())
        return "error: zbarimg not found on PATH (package zbar-tools)";
    QProcess process;
    process.start(zbarimg, {"--raw", "-q", "-Sbinary", path});
    if (!process.waitForFinished(60000))
        return "error: zbarimg did not finish";
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "error: zbarimg exit code " + std::to_string(process.exitCode());
    const QByteArray out = process.readAllStandardOutput();
    // Built with its size, so zero bytes in the decoded data survive.
    return std::string(out.constData(), size_t(out.size()));
}
