// Times CQRCodeEncoder against libqrencode on the same 1,000 payloads of 20,
// 100 and 500 bytes (code-page-932 text of digits, letters, Kanji and
// half-width katakana), level M, automatic version and mask.

#include "output/CQRCodeEncoder.h"
#include "platform/text/CString.h"

#include <qrencode.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPayloads = 1000;

// A small fixed generator, so that every run times the same payloads.
struct Lcg {
    unsigned state;
    unsigned Next() { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; }
};

std::vector<std::string> MakePayloads(int bytes, unsigned seed)
{
    static const std::string kanji = ("東京都港区新築賃貸物件駅徒歩分間取"_sj).str();
    static const std::string kana = ("ﾏﾝｼｮﾝｱﾊﾟｰﾄ"_sj).str();
    static const char alnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -./:";
    static const char lower[] = "abcdefghijklmnopqrstuvwxyz,?=&";
    Lcg rng {seed};
    std::vector<std::string> out;
    out.reserve(kPayloads);
    for (int p = 0; p < kPayloads; ++p) {
        std::string s;
        while (int(s.size()) < bytes) {
            // Runs of one kind, as in real flyer text (a price, a name, a URL).
            int kind = int(rng.Next() % 5);
            int run = 1 + int(rng.Next() % 12);
            for (int i = 0; i < run && int(s.size()) < bytes; ++i) {
                switch (kind) {
                case 0: s += char('0' + rng.Next() % 10); break;
                case 1: s += alnum[rng.Next() % (sizeof alnum - 1)]; break;
                case 2: s += lower[rng.Next() % (sizeof lower - 1)]; break;
                case 3: s += kana[rng.Next() % kana.size()]; break;
                default:
                    if (int(s.size()) + 2 <= bytes) {
                        size_t k = (rng.Next() % (kanji.size() / 2)) * 2;
                        s.append(kanji, k, 2);
                    } else {
                        s += 'x';
                    }
                }
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

template <typename F>
double TimeMs(F&& f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    std::printf("QR encoding of %d payloads, level M, automatic version and mask\n", kPayloads);
    std::printf("%8s %14s %16s %8s %12s %12s\n", "bytes", "ours (ms)", "libqrencode (ms)", "ratio", "our versions", "ref versions");
    for (int bytes : {20, 100, 500}) {
        const std::vector<std::string> payloads = MakePayloads(bytes, unsigned(bytes));
        long ourVersions = 0;
        long refVersions = 0;
        int failures = 0;

        const double ours = TimeMs([&] {
            for (const std::string& text : payloads) {
                // A fresh object per encoding, as the dialog uses it.
                auto enc = std::make_unique<CQRCodeEncoder>();
                if (enc->EncodeData(1, 0, FALSE, -1, text.data(), int(text.size())))
                    ourVersions += enc->m_nVersion;
                else
                    ++failures;
            }
        });
        const double ref = TimeMs([&] {
            for (const std::string& text : payloads) {
                QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_KANJI, 1);
                if (code) {
                    refVersions += code->version;
                    QRcode_free(code);
                } else {
                    ++failures;
                }
            }
        });
        std::printf("%8d %14.1f %16.1f %8.2f %12.2f %12.2f\n", bytes, ours, ref, ours / ref,
                    double(ourVersions) / kPayloads, double(refVersions) / kPayloads);
        if (failures)
            std::printf("         %d payloads failed to encode\n", failures);
    }
    std::printf("ratio = our time / libqrencode time\n");
    return 0;
}
